#pragma once
// Enumerations whose values travel in preferences and on the wire; the numbers are fixed.

enum class GameMODE { Free = 0, Premium = 1, Private = 2 };

enum class UIState { None = 0, Login = 1, Dashboard = 2, Play = 3 };

// There is no member 1: the value 2 is what a stored login writes.
enum class GameSession { None = 0, FB = 2 };

// Indexes the per-environment address arrays of the connection settings.
enum class ServerType { Local = 0, Dev = 1, Live = 2 };
