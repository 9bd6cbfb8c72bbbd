// Headers of targets built on the view layer, compiled once per target.
#pragma once
#include "qt.h"

#include <QtWidgets/QWidget>

#include "platform/ui/View.h"
#include "platform/ui/Label.h"
#include "platform/ui/ImageView.h"
