#include "QXiTunesLibrary.h"
