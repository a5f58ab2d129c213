#pragma once

#include "install/InstallLog.h"
#include "install/InstallerCommandLine.h"

// Carries out what the installer's command line asks for before any window is made: the usage
// for /?, the refusal of a bad line (exit code 1), or the whole silent install for /S. True when the
// process is to end now with `exitCode`; false when the window is to open, with the log of /LOG=
// opened for the install job (see InstallJob in InstallJobThread.h).
bool RunCommandLineModes(int& exitCode);

// The options the command line gave, for the window's own use (its role and folder); defaults
// until RunCommandLineModes has run.
const InstallerOptions& CommandLineOptions();

// The log of /LOG= while the window runs, or null without one.
InstallLog* WindowedInstallLog();
