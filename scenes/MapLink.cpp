/*
 * Names each map service, gives its home page, and reads latitude and longitude out of a pasted
 * link. The link is matched against known forms in a fixed order, then cut apart with
 * getFieldFromString and str_replace. The Google route form is tested before the plain Google form
 * because both contain "google". OpenStreetMap is read either from its map= view or from lat= and
 * lon= parameters.
 */
#include "scenes/MapLink.h"

#include "toolkit/text/TextFunctions.h"

UnicodeString MapServiceName(MapService service) {
    switch (service) {
    case MapService::OpenStreetMap: return QStringLiteral("Open Street Map");
    case MapService::GoogleMaps: return QStringLiteral("Google Maps");
    case MapService::YandexMaps: return QStringLiteral("Яндекс карты");
    }
    // Reached only for a value outside the enum, such as a combo index cast past the last service;
    // the result is empty.
    return {};
}

UnicodeString MapServicePage(MapService service) {
    switch (service) {
    case MapService::OpenStreetMap: return QStringLiteral("https://www.openstreetmap.org/");
    case MapService::GoogleMaps: return QStringLiteral("https://www.google.com/maps");
    case MapService::YandexMaps: return QStringLiteral("https://yandex.ru/maps/");
    }
    return {};
}

bool CoordinatesFromMapLink(const UnicodeString &link, MapCoordinates &out) {
    const auto has = [&link](const char16_t *text) { return link.contains(QStringView(text)); };
    const auto field = [](int n, const UnicodeString &text, const char16_t *delimiter) {
        return getFieldFromString(n, text, QString::fromUtf16(delimiter));
    };
    const auto replace = [](const char16_t *search, const char16_t *by, const UnicodeString &text) {
        return str_replace(QString::fromUtf16(search), QString::fromUtf16(by), text);
    };

    if (has(u"google") && has(u"/maps/dir/")) {
        // With "/maps/dir/55.75,37.61/55.76,37.62/", the slashes become commas, and fields 2 and 3
        // give the second point, 55.76 and 37.62.
        const UnicodeString points = replace(u"/", u",", field(1, link, u"/maps/dir/"));
        out = {field(2, points, u","), field(3, points, u",")};
        return true;
    }
    if (has(u"google")) {
        const UnicodeString centre = field(1, link, u"@");
        out = {field(0, centre, u","), field(1, centre, u",")};
        return true;
    }
    if (has(u"openstreetmap") && has(u"map=")) {
        // With "map=16/55.75/37.61&x", this gives "16,55.75,37.61,x". Fields 1 and 2 skip the
        // zoom, and the replaced "&" cuts off later parameters.
        const UnicodeString view = replace(u"&", u",", replace(u"/", u",", field(1, link, u"map=")));
        out = {field(1, view, u","), field(2, view, u",")};
        return true;
    }
    if (has(u"openstreetmap") && has(u"lat=")) {
        // With "lat=55.75&lon=37.61", this gives "55.75,37.61".
        const UnicodeString point = replace(u"&lon=", u",", field(1, link, u"lat="));
        out = {field(0, point, u","), field(1, point, u",")};
        return true;
    }
    if (has(u"yandex")) {
        // Yandex gives the longitude first.
        const UnicodeString point = replace(u"%2C", u"&", field(1, link, u"?ll="));
        out = {field(1, point, u"&"), field(0, point, u"&")};
        return true;
    }
    return false;
}
