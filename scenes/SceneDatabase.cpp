#include "scenes/SceneDatabase.h"

#include <QFile>
#include <optional>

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
    // The engine opens the hidden file made for it (empty: a new database), never a name
    // someone else planted.
    std::optional<ReplacingFile> written;
    connection.SetConnected(false);
    try {
        written.emplace(target);
        connection.Params["Database"] = written->Path();
        connection.Params["FailIfMissing"] = "True";
        connection.SetConnected(true);
        // No journal beside it either: a name derived from the hidden one could be planted
        // there as a link. A failed export is thrown away whole, so the journal in memory
        // does all the rollback it needs.
        query.SQLConnection = &connection;
        query.SetSQL(QStringLiteral("PRAGMA journal_mode=MEMORY"));
        query.ExecSQL(true);
    } catch (const std::exception &) {
        connection.SetConnected(false);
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
        written->Commit();
    } catch (...) {
        connection.SetConnected(false);
        throw;
    }
    return SceneDatabaseResult::Written;
}

}  // namespace episodra
