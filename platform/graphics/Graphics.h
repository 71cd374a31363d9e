// The graphics module in one include: fonts, pens, brushes, canvases, graphics and pictures.
#pragma once

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Picture.h"
