/*
 * Defines the process-wide progress bar pointer, null until it is set.
 */
#include "ProgressBar.h"

ProgressBar* g_progressBar = nullptr;
