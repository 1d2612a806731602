#pragma once

// Goes upwards on purpose, for the layer check to find.
#include "high/high.h"
