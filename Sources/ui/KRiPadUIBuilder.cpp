#include "KRiPadUIBuilder.h"
