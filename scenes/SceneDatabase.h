#pragma once
// The scene table with each scene's GIF written into the video's database.
#include "platform/text/UnicodeString.h"

class TSQLConnection;
class TSQLQuery;
class TStringGrid;

namespace episodra {

enum class SceneDatabaseResult { Written, ConnectionError };

// Writes every body row of the grid, with its GIF's bytes, into SceneDatabaseName(videoPath).
// The new database is made beside the old one in one transaction and renamed over it only when
// complete, so the file is always either the previous complete database or the new one.
// A row whose GIF cannot be read, or whose insert fails, is left out. ConnectionError when
// the new file cannot be made; other failures throw, the previous database untouched.
// The connection's "Database" and "FailIfMissing" are set here; it is disconnected after.
SceneDatabaseResult WriteSceneDatabase(TSQLConnection &connection, TSQLQuery &query, const UnicodeString &videoPath,
                                       const TStringGrid &grid);

}  // namespace episodra
