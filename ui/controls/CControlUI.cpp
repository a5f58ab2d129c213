#include "ui/controls/CControlUI.h"
