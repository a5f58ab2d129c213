#include "ui/controls/CContainerUI.h"
