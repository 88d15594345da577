// The video window: the picture inside its owner at the rectangle given, and mouse input on
// the picture sent on to the message drain.
#include <QProcess>
#include <memory>
#include <optional>
#include <set>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include "platform/media/EngineReaper.h"
#include "platform/media/FilterGraph.h"
#include "platform/leanplayer/DirectEngine.h"
#include "platform/media/GraphPreparation.h"
#include "tests/platform/media_support.h"

using namespace mediatest;
using namespace std::chrono_literals;

namespace {
constexpr LONGLONG kSecond = 10'000'000;
const QColor kOwnerColour(255, 0, 255);

// The frame at `second` as ffmpeg decodes it, scaled to `size`.
QImage ReferenceFrame(const QString &video, double second, QSize size) {
    const QString out = test::ScratchDir("media-reference") + "/frame.png";
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-ss", QString::number(second), "-i", video, "-frames:v", "1", "-vf",
                            QStringLiteral("scale=%1:%2").arg(size.width()).arg(size.height()), out});
    ffmpeg.waitForFinished(30000);
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

QWidget *MakeOwner(QWidget *window, QRect place) {
    auto *owner = new QWidget(window);
    owner->setGeometry(place);
    QPalette palette;
    palette.setColor(QPalette::Window, kOwnerColour);
    owner->setPalette(palette);
    owner->setAutoFillBackground(true);
    return owner;
}

struct Received {
    QEvent::Type type;
    QPointF position;
};

// Records the mouse input it gets.
class Recorder : public QWidget {
public:
    using QWidget::QWidget;
    std::vector<Received> got;

protected:
    bool event(QEvent *e) override {
        if (auto *m = dynamic_cast<QMouseEvent *>(e)) got.push_back({e->type(), m->position()});
        if (auto *w = dynamic_cast<QWheelEvent *>(e)) got.push_back({e->type(), w->position()});
        return QWidget::event(e);
    }
};
}  // namespace

TEST(MediaWindow, OwnerShowsThePictureAtTheRectangleGiven) {
    const QString video = test::Video({});
    // A picture of one of many (a grid cell) is scaled before the renderer: it must show the
    // same frame, also after the rectangle changed while paused and at sides of odd length.
    for (const bool small : {false, true}) {
        SCOPED_TRACE(small ? "small" : "full");
        QWidget window;
        window.resize(500, 400);
        QWidget *owner = MakeOwner(&window, {20, 10, 400, 300});
        window.show();
        std::optional<media::GraphPreparation> prepared;
        if (small) prepared.emplace(video, 1, media::MakeLeanEngine);
        Graph g;
        ASSERT_EQ(g.builder->RenderFile(video), S_OK);
        ASSERT_EQ(g.window->put_Owner(owner), S_OK);
        ASSERT_EQ(g.window->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS), S_OK);
        EXPECT_EQ(g.window->Widget()->parentWidget(), owner);
        g.control->Pause();
        g.SeekTo(2 * kSecond);
        ASSERT_TRUE(SettlesAt(g, 2 * kSecond));

        // The picture fills the rectangle, also one of another shape than the video's.
        for (const QRect place : {QRect(50, 40, 160, 120), QRect(0, 0, 320, 240), QRect(30, 60, 300, 100),
                                  QRect(31, 61, 171, 97)}) {
            SCOPED_TRACE(place.x());
            ASSERT_EQ(g.window->SetWindowPosition(place.x(), place.y(), place.width(), place.height()), S_OK);
            const QImage expected = ReferenceFrame(video, 2.0, place.size());
            ASSERT_FALSE(expected.isNull());
            double difference = 255;
            test::WaitFor([&] {
                const QImage shot = owner->grab().toImage().convertToFormat(QImage::Format_RGB32);
                difference = test::ColourDifference(shot.copy(place), expected);
                return difference < 8;
            }, 10s);
            EXPECT_LT(difference, 8) << "the picture differs from the frame";
            const QImage shot = owner->grab().toImage();
            EXPECT_EQ(shot.pixelColor(place.right() + 1, place.bottom() + 1), kOwnerColour) << "outside the rectangle";
        }

        // Hidden, the owner shows through.
        g.window->put_Visible(OAFALSE);
        EXPECT_EQ(owner->grab().toImage().pixelColor(100, 100), kOwnerColour);
        g.window->put_Visible(OATRUE);
        EXPECT_TRUE(g.window->Widget()->isVisible());
    }
}

TEST(MediaWindow, ASmallPictureSoughtAFewFramesOnShowsTheFrameAsked) {
    // A target a little ahead is reached by decoding on from the picture shown, a farther or
    // an earlier one by going back to a key frame: each shows the frame asked for, B-frames and
    // all (the frames show their numbers). AVI stores its pictures' decoding order only, with
    // MPEG-4 Part 2 as with H.264 (which holds back two pictures where the other holds one).
    const test::VideoSpec films[] = {
        {.seconds = 4, .keyframeInterval = 50, .numbered = true, .bFrames = 3},
        {.seconds = 4, .keyframeInterval = 50, .container = "avi", .videoCodec = "mpeg4", .audioCodec = "mp3",
         .numbered = true, .bFrames = 2},
        {.seconds = 4, .keyframeInterval = 50, .container = "avi", .audioCodec = "mp3", .numbered = true, .bFrames = 3},
    };
    for (const test::VideoSpec &film : films) {
        SCOPED_TRACE((film.container + " " + film.videoCodec).toStdString());
        const QString video = test::Video(film);
        QWidget window;
        window.resize(320, 240);
        QWidget *owner = MakeOwner(&window, {0, 0, 320, 240});
        window.show();
        const media::GraphPreparation prepared(video, 1, media::MakeLeanEngine);
        Graph g;
        ASSERT_EQ(g.builder->RenderFile(video), S_OK);
        ASSERT_EQ(g.window->put_Owner(owner), S_OK);
        ASSERT_EQ(g.window->SetWindowPosition(0, 0, 320, 240), S_OK);
        g.control->Pause();
        auto shownNumber = [&] {
            const QImage shot = owner->grab().toImage().convertToFormat(QImage::Format_RGB888);
            if (shot.size() != QSize(320, 240)) return -1;
            std::vector<unsigned char> rows;
            for (int y = 0; y < shot.height(); ++y)
                rows.insert(rows.end(), shot.constScanLine(y), shot.constScanLine(y) + 3 * shot.width());
            // The test videos' frames read as blue, green, red bytes; the green one decides.
            return test::FrameNumberIn(rows.data(), 320, 240);
        };
        EXPECT_TRUE(test::WaitFor([&] { return shownNumber() == 0; }, 5s)) << "opens on " << shownNumber();
        // On by 3 and by 1 frame, on by 12 (half a second), back by 2, on by 16, on past a key
        // frame, back to the start, and on by 1 from there.
        for (const int frame : {10, 13, 14, 26, 24, 40, 55, 0, 1}) {
            SCOPED_TRACE(frame);
            g.SeekTo(frame * kSecond / 25);
            EXPECT_TRUE(test::WaitFor([&] { return shownNumber() == frame; }, 5s)) << "shows " << shownNumber();
        }
    }
}

TEST(MediaWindow, MouseInputGoesToTheDrainOrElseToTheOwner) {
    QWidget window;
    window.resize(600, 400);
    auto *owner = new Recorder(&window);
    owner->setGeometry(100, 50, 400, 300);
    auto *drain = new Recorder(&window);
    drain->setGeometry(0, 0, 50, 50);
    window.show();
    Graph g;
    ASSERT_EQ(g.builder->RenderFile(test::Video({})), S_OK);
    g.window->put_Owner(owner);
    g.window->SetWindowPosition(30, 20, 200, 150);
    QWidget *picture = g.window->Widget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Without a drain the owner handles clicks on the picture.
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(10, 15));
    ASSERT_FALSE(owner->got.empty());
    EXPECT_EQ(owner->got.front().type, QEvent::MouseButtonPress);
    EXPECT_EQ(owner->got.front().position, QPointF(40, 35));

    // With a drain every kind of input arrives there, in the drain's own coordinates.
    owner->got.clear();
    ASSERT_EQ(g.window->put_MessageDrain(drain), S_OK);
    const QPointF expected = drain->mapFromGlobal(picture->mapToGlobal(QPointF(10, 15)));
    QTest::mousePress(picture, Qt::RightButton, {}, QPoint(10, 15));
    QTest::mouseRelease(picture, Qt::RightButton, {}, QPoint(10, 15));
    QTest::mouseDClick(picture, Qt::LeftButton, {}, QPoint(10, 15));
    QTest::mouseMove(picture, QPoint(10, 15));
    QWheelEvent wheel(QPointF(10, 15), picture->mapToGlobal(QPointF(10, 15)), {}, {0, 120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(picture, &wheel);
    test::Pump(50ms);

    std::set<QEvent::Type> types;
    for (const Received &r : drain->got) {
        types.insert(r.type);
        EXPECT_EQ(r.position, expected) << "event " << r.type;
    }
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseMove, QEvent::Wheel})
        EXPECT_TRUE(types.count(t)) << "missing event " << t;
    for (const Received &r : owner->got) EXPECT_NE(r.type, QEvent::MouseButtonPress) << "the owner got a press too";
}

TEST(MediaWindow, TheLibrariesMessagesStayOutOfTheErrorOutput) {
    const QString video = test::Video({});
    // libmpv hands the FFmpeg libraries' messages to the engine started first; here that is
    // `first`, which goes while `second` still plays.
    ASSERT_TRUE(test::WaitFor([] { return media::EnginesBeingDisposed() == 0; }, 20s));
    QWidget window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    testing::internal::CaptureStderr();
    auto first = std::make_unique<Graph>();
    ASSERT_EQ(first->builder->RenderFile(video), S_OK);
    {
        // A picture of one of many, scaled by the cheap scaler that announces itself.
        const media::GraphPreparation prepared(video, 1, media::MakeLeanEngine);
        Graph second;
        ASSERT_EQ(second.builder->RenderFile(video), S_OK);
        first.reset();
        EXPECT_TRUE(test::WaitFor([] { return media::EnginesBeingDisposed() == 0; }, 20s));
        auto *graph = static_cast<media::FilterGraph *>(second.builder);
        second.window->put_Owner(&window);
        second.control->Run();
        for (const QSize size : {QSize(160, 120), QSize(200, 150)}) {
            second.window->SetWindowPosition(0, 0, size.width(), size.height());
            const std::uint64_t drawn = graph->PicturesDrawn();
            EXPECT_TRUE(test::WaitFor([&] { return graph->PicturesDrawn() >= drawn + 3; }, 10s));
        }
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    // The libraries' messages start "[<name> @ 0x<address>]".
    EXPECT_EQ(printed.find(" @ 0x"), std::string::npos) << printed;
}
