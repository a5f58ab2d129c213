#include "ui/controls/CHorizontalLayoutUI.h"
