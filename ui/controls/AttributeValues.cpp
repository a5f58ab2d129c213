#include "ui/controls/AttributeValues.h"
