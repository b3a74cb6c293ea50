#pragma once
// The fixture's lowest folder, which mid/ may use.
