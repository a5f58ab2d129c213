#pragma once

#include "package/PackageInfo.h"

#include <windows.h>

#include "install/InstallPlatform.h"

// Runs the install job for `info` with the real platform. On success the process ends here.
void InstallJob(PackageInfo* info);
// The same with a platform of the caller's (the window's, whose message box it owns).
void InstallJob(PackageInfo* info, InstallPlatform& platform);

// Thread entry for the job: the start parameter is the PackageInfo; returns 0.
DWORD WINAPI InstallJobThread(LPVOID parameter);
