#pragma once

#include <string>

// The log folder: SECS_LOG_DIR when set and not empty; otherwise
// $XDG_STATE_HOME/secs-simulator/log when XDG_STATE_HOME is an absolute path;
// otherwise ~/.local/state/secs-simulator/log. Empty when no home is known.
std::string LogFolderFrom(const char* logDir, const char* xdgStateHome, const char* home);

// The same, read from the environment (the home from the user database when
// HOME is not set).
std::string LogFolderFromEnvironment();

// Creates the folder and its missing parents (owner-only for the ones it
// makes). True when the folder exists afterwards.
bool MakeLogFolder(const std::string& folder);
