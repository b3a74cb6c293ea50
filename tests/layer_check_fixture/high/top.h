#pragma once
// A folder above mid/.
