#include "ui/controls/LayoutRules.h"
