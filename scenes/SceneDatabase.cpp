#include "scenes/SceneDatabase.h"

#include <QFile>

#include "platform/database/SqlQuery.h"
#include "platform/text/ReplacingFile.h"
#include "platform/ui/TStringGrid.h"
#include "scenes/DecimalSeconds.h"
#include "scenes/ScenePictures.h"

namespace episodra {
namespace {

const char kCreateTable[] =
    "CREATE TABLE scenes (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,position REAL,length REAL,type TEXT,"
    "subtype TEXT,lasttype TEXT,title TEXT,persons TEXT,place TEXT,time TEXT,comment TEXT,latitude REAL,"
    "longitude REAL,image BLOB);";

const char kInsertRow[] =
    "insert into scenes (position,length,type,subtype,lasttype,title,persons,place,time,comment,latitude,"
    "longitude,image) values( :Position, :Length, :Type, :Subtype, :Lasttype, :Title, :Persons, :Place, :Time, "
    ":Comment, :Latitude, :Longitude, :Image);";

const char *const kTextParams[] = {"Type", "Subtype", "Lasttype", "Title", "Persons", "Place", "Time", "Comment"};

void InsertRow(TSQLQuery &query, const UnicodeString &videoPath, const TStringGrid &grid, int row) {
    query.SetSQL(QString::fromLatin1(kInsertRow));
    query.ParamByName("Position").SetAsFloat(DecimalSecondsValue(grid.Cell(1, row)));
    query.ParamByName("Length").SetAsFloat(DecimalSecondsValue(grid.Cell(2, row)));
    for (int i = 0; i < 8; ++i) query.ParamByName(kTextParams[i]).SetAsWideString(grid.Cell(3 + i, row));
    query.ParamByName("Latitude").SetAsFloat(DecimalSecondsValue(grid.Cell(11, row)));
    query.ParamByName("Longitude").SetAsFloat(DecimalSecondsValue(grid.Cell(12, row)));
    query.ParamByName("Image").LoadFromFile(SceneFileName(videoPath, grid.Cell(1, row), grid.Cell(2, row)), ftBlob);
    query.ExecSQL();
}

}  // namespace

SceneDatabaseResult WriteSceneDatabase(TSQLConnection &connection, TSQLQuery &query, const UnicodeString &videoPath,
                                       const TStringGrid &grid) {
    const UnicodeString target = SceneDatabaseName(videoPath);
    const UnicodeString written = NameBeside(target);
    connection.SetConnected(false);
    connection.Params["Database"] = written;
    connection.Params["FailIfMissing"] = "False";
    try {
        connection.SetConnected(true);
    } catch (const std::exception &) {
        QFile::remove(written);
        return SceneDatabaseResult::ConnectionError;
    }
    try {
        query.SQLConnection = &connection;
        query.SetSQL(QString::fromLatin1(kCreateTable));
        query.ExecSQL(true);
        connection.StartTransaction();
        for (int row = 1; row < grid.RowCount(); ++row) {
            try {
                InsertRow(query, videoPath, grid, row);
            } catch (const std::exception &) {
                // Such an error may also have ended the transaction (a full disk): then the
                // rows before it are gone too, and the export as a whole has failed.
                if (!connection.InTransaction())
                    throw EDatabaseError(QStringLiteral("Cannot write \"%1\": %2").arg(target, connection.LastError()));
            }
        }
        connection.Commit();
        connection.SetConnected(false);
        RenameOver(written, target);
    } catch (...) {
        connection.SetConnected(false);
        QFile::remove(written);
        throw;
    }
    return SceneDatabaseResult::Written;
}

}  // namespace episodra
