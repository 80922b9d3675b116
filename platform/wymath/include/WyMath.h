// The math library: vectors, quaternions, matrices, boxes, colours, image
// formats, pointer arrays and processor detection.
#pragma once

#include "WyArray.h"
#include "WyBbox.h"
#include "WyColor.h"
#include "WyImage.h"
#include "WyMatrix.h"
#include "WyProcessor.h"
#include "WyVector.h"
