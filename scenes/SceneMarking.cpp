// The main window's two scene-marking commands, "Начало" and "Конец".
#if __has_include("scenes/Unit1.h")
#include "scenes/Unit1.h"

#include "scenes/Globals.h"
#include "scenes/Unit2.h"

namespace episodra {

void TForm1::BitBtn10Click(QObject *) {}
void TForm1::BitBtn11Click(QObject *) {}

}  // namespace episodra
#endif
