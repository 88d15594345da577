#pragma once
// The About box's nine pictures: one face, drawn looking toward each of the nine places the
// pointer can be in around it (and smiling when the pointer is on it).
#include <QImage>

// column and row: -1 left / above, 0 on the picture, 1 right / below. 100 x 100 pixels with a
// transparent background.
QImage DrawAboutPicture(int column, int row);
