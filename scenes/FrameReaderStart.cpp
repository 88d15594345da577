#include "scenes/FrameReaderStart.h"

#include <QCoreApplication>

#include "scenes/FrameReader.h"
#include "scenes/Globals.h"

namespace episodra {

UnicodeString FrameReaderShareName() {
    return QStringLiteral("EPISODRA_%1").arg(QCoreApplication::applicationPid());
}

void StartFrameReader() {
    // Windows made anew (tests make them many times) replace the client made before.
    delete FR;
    FR = new STILLPUMP();
    FR->SetShareName(FrameReaderShareName());
    FR->SetEXE(CurPath + "/Stillpump");
    FR->Run();
}

}  // namespace episodra
