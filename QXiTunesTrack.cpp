#include "QXiTunesTrack.h"
