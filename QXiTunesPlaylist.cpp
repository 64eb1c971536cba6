#include "QXiTunesPlaylist.h"
