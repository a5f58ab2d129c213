#include "ui/controls/CVerticalLayoutUI.h"
