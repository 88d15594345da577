#pragma once
// Map services of the scene dialog: the page each one opens, and the latitude and longitude
// read from a link copied out of the browser's address bar.
#include "platform/text/UnicodeString.h"

// The map services in the order of the dialog's list.
enum class MapService { OpenStreetMap = 0, GoogleMaps = 1, YandexMaps = 2 };

UnicodeString MapServiceName(MapService service);
UnicodeString MapServicePage(MapService service);

struct MapCoordinates {
    UnicodeString latitude;
    UnicodeString longitude;
};

// The link's coordinates by the first of the known link forms that it has; false when it has
// none. The fields are texts as the link holds them, empty ones included, never checked as
// numbers.
bool CoordinatesFromMapLink(const UnicodeString &link, MapCoordinates &out);
