#pragma once

// The promotion manager, its panels and the rate-the-app prompt come from the app services.
#include "Sources/settings/KRCrossPromoManager.h"
#include "Sources/settings/KRRateApplicationManager.h"
