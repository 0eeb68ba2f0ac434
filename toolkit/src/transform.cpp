#include "toolkit/text.h"
