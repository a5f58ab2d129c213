#pragma once

#include "package/PackageInfo.h"

#include <windows.h>

// Runs the install job for `info` with the real platform. On success the process ends here.
void InstallJob(PackageInfo* info);

// Thread entry for the job: the start parameter is the PackageInfo; returns 0.
DWORD WINAPI InstallJobThread(LPVOID parameter);
