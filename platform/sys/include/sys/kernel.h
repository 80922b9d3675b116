// Every kernel service at once.
#pragma once

#include "sys/changes.h"
#include "sys/clock.h"
#include "sys/crtrand.h"
#include "sys/debugout.h"
#include "sys/errors.h"
#include "sys/files.h"
#include "sys/guard.h"
#include "sys/memory.h"
#include "sys/module.h"
#include "sys/paths.h"
#include "sys/sync.h"
#include "sys/wintypes.h"
