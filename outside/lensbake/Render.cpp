#include "outside/lensbake/Render.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <optional>

#include "outside/lensbake/PartRender.h"
#include "outside/lensbake/Temporaries.h"
#include "platform/codec/ResultCheck.h"
#include "platform/text/Exceptions.h"
#include "platform/text/ReplacingFile.h"
#include "platform/text/TStringList.h"

namespace lensbake {

namespace {

RenderOutcome failed(const QString &message) { return {RenderOutcome::Status::Failed, message}; }

std::uint32_t tag(const QString &fourcc) {
    const QByteArray b = fourcc.toLatin1();
    return std::uint32_t(std::uint8_t(b[0])) | std::uint32_t(std::uint8_t(b[1])) << 8 |
           std::uint32_t(std::uint8_t(b[2])) << 16 | std::uint32_t(std::uint8_t(b[3])) << 24;
}

QString trackText(const LeftOutTrack &t) {
    QString text = t.kind == LeftOutTrack::Kind::Sound ? QStringLiteral("звук %1").arg(t.number)
                                                       : QStringLiteral("субтитры %1").arg(t.number);
    text += QStringLiteral(" (") + t.codec;
    if (!t.language.isEmpty()) text += QStringLiteral(", ") + t.language;
    return text + QLatin1Char(')');
}

}  // namespace

void RenderProgress::SetLeftOut(const std::vector<LeftOutTrack> &tracks, const QString &container) {
    QStringList names;
    for (const LeftOutTrack &t : tracks) names << trackText(t);
    std::lock_guard<std::mutex> g(lock_);
    leftOut_ = names.isEmpty() ? QString()
                               : QStringLiteral("Не вошли в результат: %1 - %2 не может их содержать.")
                                     .arg(names.join(QStringLiteral(", ")), container.toUpper());
}

void RenderProgress::Reached(std::int64_t frame) {
    std::int64_t seen = reached;
    while (frame + 1 > seen && !reached.compare_exchange_weak(seen, frame + 1)) {
    }
}

QString RenderProgress::LeftOut() const {
    std::lock_guard<std::mutex> g(lock_);
    return leftOut_;
}

bool CodecOfFourcc(const QString &fourcc, int &codec) {
    const QString f = fourcc.trimmed().toUpper();
    if (f == QLatin1String("DIVX") || f == QLatin1String("XVID")) codec = int(VideoCodec::Mpeg4Part2);
    else if (f == QLatin1String("H264")) codec = int(VideoCodec::H264);
    else if (f == QLatin1String("MJPG")) codec = int(VideoCodec::MotionJpeg);
    else return false;
    return true;
}

lensfold::Region FrameRegion(const lensfold::KeyPointRows &rows, int &row, lensfold::Zoom &zoom,
                             std::int64_t frame, double fps, double normal, int width, int height) {
    using namespace lensfold;
    const int follow = FollowKeyPoints(rows, row, Timing{frame, fps, normal}, Rounding::Exact, zoom);
    if (follow > 0) row = follow;
    Region region;
    PlaceRegion(width, height, Rounding::Exact, zoom, region);
    return region;
}

RenderOutcome RenderProject(const QString &projectPath, RenderProgress &progress) {
    using namespace lensfold;
    if (projectPath.isEmpty()) return failed(QStringLiteral("Укажите файл проекта Lensfold (.lfq)."));
    if (!QFileInfo(projectPath).isFile()) return failed(QStringLiteral("Файл проекта не найден:\n%1").arg(projectPath));
    TStringList lines;
    try {
        lines.LoadFromFile(projectPath);
    } catch (const Exception &e) {
        return failed(QStringLiteral("Не удалось прочитать файл проекта:\n%1").arg(projectPath));
    }
    const QString badFormat = QStringLiteral("Неверный формат файла проекта:\n%1").arg(projectPath);
    const ProjectProblem problem = CheckProject(lines);
    if (problem == ProjectProblem::BadFormat) return failed(badFormat);
    if (problem == ProjectProblem::VideoMissing)
        return failed(QStringLiteral("Видео файл не найден:\n%1").arg(lines[1]));
    ProjectSettings settings;
    try {
        settings = ProjectSettingsOf(lines);
    } catch (const EConvertError &) {
        return failed(badFormat);
    }
    const ProjectRows rows(ProjectPointsOf(lines));

    int codec = 0;
    if (!CodecOfFourcc(settings.fourcc, codec))
        return failed(QStringLiteral("Неизвестный кодек FOURCC \"%1\": возможны DIVX, H264, MJPG и XVID.")
                          .arg(settings.fourcc));
    const QFileInfo result(settings.result);
    const QString container = result.suffix().toLower();
    if (!VideoWriter::KnownContainer(container))
        return failed(QStringLiteral("Неизвестный тип файла результата \"%1\": возможны avi, mp4, mov, mpg и mkv.")
                          .arg(result.fileName()));
    if (!VideoWriter::ContainerHolds(container, VideoCodec(codec)))
        return failed(QStringLiteral("Контейнер %1 не может содержать кодек %2.")
                          .arg(container.toUpper(), settings.fourcc.trimmed().toUpper()));
    // 4:2:0 pictures need even sizes.
    const int width = settings.width & ~1, height = settings.height & ~1;
    if (width < 16 || height < 16 || width > 8192 || height > 8192)
        return failed(QStringLiteral("Неверный размер результата %1 x %2: возможно от 16 до 8192.")
                          .arg(settings.width)
                          .arg(settings.height));
    const QFileInfo folder(result.absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        return failed(QStringLiteral("Нельзя записать результат в папку:\n%1").arg(result.absolutePath()));

    // Written under a hidden name beside the result, made here exclusively (a name someone
    // planted is never used) and renamed over the result when complete; what killed renders
    // left in the folder goes first.
    RemoveLeftovers(result.absolutePath());
    std::optional<ReplacingFile> written;
    double fps = 0;  // the source's
    try {
        written.emplace(result.absoluteFilePath());
    } catch (const EFCreateError &) {
        return failed(QStringLiteral("Нельзя записать результат в папку:\n%1").arg(result.absolutePath()));
    }
    try {
        // The rate and frame count every reader of the film finds (the decoding service's,
        // counted once for the parts' readers as well): a reader that decodes nothing tells
        // them, in a few milliseconds.
        const VideoReader look(settings.source, VideoReader::kFromStart, 1);
        progress.total = look.FrameCount();
        fps = look.FramesPerSecond();
        RecodeTarget target;
        target.path = written->Path();
        target.container = container;
        target.codec = VideoCodec(codec);
        target.fourcc = tag(settings.fourcc.trimmed().toUpper());
        target.width = width;
        target.height = height;
        target.rate = look.Rate();
        int parts = PartsFor(progress.total);
        for (;;) {
            try {
                if (!RenderInParts(settings.source, progress.total, rows, settings.normal, target, parts, progress))
                    return {RenderOutcome::Status::Cancelled, {}};
                break;
            } catch (const CodecError &e) {
                // Parts that cannot be joined (a source whose times are uneven, encoders that
                // began differently) leave one part, which always joins: rendered again in one.
                if (e.kind() != CodecError::Kind::PartsDisagree || parts == 1) throw;
                parts = 1;
                progress.done = 0;
                progress.reached = 0;
            }
        }
    } catch (const CodecError &e) {
        const QString detail = QString::fromStdString(e.what());
        switch (e.kind()) {
        case CodecError::Kind::OpenSource:
            return failed(QStringLiteral("Не удалось открыть видео:\n%1\n(%2)").arg(settings.source, detail));
        case CodecError::Kind::Create:
            return failed(QStringLiteral("Не удалось создать файл результата:\n%1\n(%2)").arg(settings.result, detail));
        case CodecError::Kind::Failed:
        case CodecError::Kind::PartsDisagree:
            break;
        }
        return failed(QStringLiteral("Ошибка при обработке видео:\n%1\n(%2)").arg(settings.source, detail));
    }
    if (progress.cancel) return {RenderOutcome::Status::Cancelled, {}};
    // A source whose pictures do not decode, or a track that spoils the file, makes a result
    // no player opens: it does not replace the one there was.
    if (progress.done == 0)
        return failed(QStringLiteral("В видео не прочитано ни одного кадра, результат не записан:\n%1").arg(settings.source));
    // A source cut short (a download or a copy broken off) whose header still tells of every
    // frame: the part read is no result. The header's length includes the last picture's
    // time on screen, which in a film of uneven times may be longer than a frame: a second's
    // worth of frames short is still the whole film.
    const std::int64_t announced = progress.announced;
    if (announced > 0 && progress.reached + std::llround(fps) < announced) {
        progress.total = announced;  // the window tells it too
        return failed(QStringLiteral("Прочитано кадров: %1 из %2 - видео кончается раньше, чем говорит его заголовок; "
                                     "результат не записан:\n%3")
                          .arg(progress.done.load())
                          .arg(announced)
                          .arg(settings.source));
    }
    const QString unreadable = WrittenFileProblem(written->Path());
    if (!unreadable.isEmpty())
        return failed(QStringLiteral("Результат не открывается и не записан:\n%1\n(%2)").arg(result.absoluteFilePath(), unreadable));
    try {
        written->Commit();
    } catch (const EFCreateError &) {
        return failed(QStringLiteral("Не удалось записать файл результата:\n%1").arg(result.absoluteFilePath()));
    }
    return {RenderOutcome::Status::Done, {}};
}

}  // namespace lensbake
