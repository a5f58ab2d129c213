#include "ui/controls/CScrollBarUI.h"
