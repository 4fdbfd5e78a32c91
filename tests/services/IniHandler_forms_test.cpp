/*
 * Tests how TIniHandler stores and restores window geometry, and how form_frame::Tracker turns
 * window-system events into placements. The geometry tests build a handler over settings and bin
 * folders inside the fixture's temporary root. They either save a live TestForm or write the
 * settings file by hand under [gui] with TestForm_ keys, then load into a fresh form and compare
 * frame geometry. The tracker tests feed scripted Sighting lists (event, a flag true for the
 * normal state, and the frame margins if known) to a tracker. They check how many placements seen
 * returns, what the last one holds, and the normal outer rectangle it reports for a maximised
 * window.
 */
#include "services/settings/IniHandler.h"
#include "services/settings/form_frame.h"
#include "qt_printers.h"
#include "temp_data_folders.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <vector>

// Q_OBJECT gives the form its own meta-object class name, TestForm, which is the key prefix the
// tests read and write.
class TestForm : public QWidget
{
    Q_OBJECT
};

using FormGeometry = TempDataFolders;

// The form is destroyed before the read, so the values come from the handler, not from a live
// widget. Position is compared through frameGeometry because the stored left and top are the outer
// corner.
TEST_F(FormGeometry, StoredOnSaveAndRestoredOnLoad)
{
    TIniHandler ini(fRoot.filePath(QStringLiteral("settings")), fRoot.filePath(QStringLiteral("bin")));
    QDir().mkpath(fRoot.filePath(QStringLiteral("settings")));
    {
        TestForm form;
        form.setGeometry(30, 40, 500, 300);
        ini.saveForm(&form);
    }
    const TFormGeometry stored = ini.readGeometry(QStringLiteral("TestForm"));
    EXPECT_EQ(stored.width, 500);
    EXPECT_EQ(stored.height, 300);
    EXPECT_EQ(stored.state, 0);

    TestForm restored;
    restored.setGeometry(0, 0, 100, 100);
    ini.loadForm(&restored);
    EXPECT_EQ(restored.frameGeometry().topLeft(), QPoint(stored.left, stored.top));
    EXPECT_EQ(restored.frameGeometry().size(), QSize(500, 300));
}

// -1 marks left as absent, so the position stays while the stored width applies. Height is not
// stored at all and keeps its 100.
TEST_F(FormGeometry, AbsentValuesLeaveTheWindowAlone)
{
    const QString folder = fRoot.filePath(QStringLiteral("settings"));
    QDir().mkpath(folder);
    TIniHandler ini(folder, fRoot.filePath(QStringLiteral("bin")));
    // Written under a lower-case "gui" section; the other file's tests show the section is matched
    // whatever its case.
    ini.writeText(QStringLiteral("gui"), QStringLiteral("TestForm_left"), QStringLiteral("-1"));
    ini.writeText(QStringLiteral("gui"), QStringLiteral("TestForm_width"), QStringLiteral("640"));
    TestForm form;
    form.setGeometry(12, 34, 100, 100);
    const QPoint before = form.frameGeometry().topLeft();
    ini.loadForm(&form);
    EXPECT_EQ(form.frameGeometry().topLeft(), before);
    EXPECT_EQ(form.width(), 640);
    EXPECT_EQ(form.height(), 100);
}

// Every case not marked kept must come back at its designed size, bounded by the available screen,
// with its centre on the screen.
TEST_F(FormGeometry, OffScreenOrOversizedComesBackOnTheScreenAtItsDesignedSize)
{
    const QString folder = fRoot.filePath(QStringLiteral("settings"));
    QDir().mkpath(folder);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct {
        const char *what;
        QByteArray stored;
        bool kept;
        QSize designed = QSize(400, 250);
    } cases[] = {
        {"huge", "left=10\ntop=10\nwidth=40000\nheight=40000", false},
        {"largest integer", "left=10\ntop=10\nwidth=2147483647\nheight=2147483647", false},
        {"far left and below", "left=-30000\ntop=50000\nwidth=300\nheight=200", false},
        {"largest position", "left=2147483647\ntop=2147483647\nwidth=300\nheight=200", false},
        {"negative size", "left=10\ntop=10\nwidth=-300\nheight=200", false},
        {"title bar above the screen", "left=10\ntop=-500\nwidth=300\nheight=200", false},
        {"on the screen", "left=20\ntop=30\nwidth=300\nheight=200", true},
        {"far left, designed taller than the screen", "left=-30000\ntop=10\nwidth=300\nheight=200", false,
         QSize(400, screen.height() + 200)},
    };
    // Each case removes the file and writes it anew. Every key gets the TestForm_ prefix:
    // "left=10\ntop=10" becomes "TestForm_left=10\nTestForm_top=10". A new handler reads the file
    // each round.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(folder + QStringLiteral("/Orvel_IIC_Addr.ini"));
        {
            QFile f(folder + QStringLiteral("/Orvel_IIC_Addr.ini"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[gui]\n" + QByteArray(c.stored).replace("\n", "\nTestForm_").prepend("TestForm_") + "\n");
        }
        TIniHandler ini(folder, fRoot.filePath(QStringLiteral("bin")));
        TestForm form;
        // The size before loadForm is what the handler falls back to.
        form.setGeometry(QRect(QPoint(0, 0), c.designed));
        ini.loadForm(&form);
        const QRect placed = form.frameGeometry();
        if (c.kept) {
            EXPECT_EQ(placed, QRect(20, 30, 300, 200));
            continue;
        }
        // For the last case the designed height is the screen height plus 200, so the expected
        // height is the screen height.
        EXPECT_EQ(placed.size(), c.designed.boundedTo(screen.size()));
        EXPECT_TRUE(screen.contains(placed.center())) << placed.x() << "," << placed.y();
        // Stored again as placed, so the next start is right too.
        ini.saveForm(&form);
        const TFormGeometry again = ini.readGeometry(QStringLiteral("TestForm"));
        EXPECT_EQ(QSize(again.width, again.height), placed.size());
    }
}

namespace {

using form_frame::Event;
using form_frame::Sighting;

// The frames openbox puts around the main window, normal and maximised (no side borders).
const QMargins NormalFrame(1, 20, 1, 5);
// The maximised frame has a 19-pixel title bar and no other borders.
const QMargins MaximisedFrame(0, 19, 0, 0);
// An empty optional: the frame is not known yet at this event.
const std::optional<QMargins> Untold;
// The outer rectangle to restore. Without the normal frame, its client is 999-2 by 752-25, which
// is 997x727.
const QRect Wanted(300, 224, 999, 752);

// The second Sighting field is true for the normal state and false for maximised.
Sighting normal(Event event, std::optional<QMargins> frame) { return {event, true, frame}; }
Sighting maximised(Event event, std::optional<QMargins> frame) { return {event, false, frame}; }

// Restored maximised as openbox shows it: the state is set before the window is shown.
const std::vector<Sighting> ShownMaximised = {maximised(Event::StateChanged, Untold), maximised(Event::Shown, Untold),
                                              maximised(Event::Placed, MaximisedFrame)};

// first is taken by value, so both inputs stay unchanged.
std::vector<Sighting> joined(std::vector<Sighting> first, const std::vector<Sighting> &then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

} // namespace

// The events as the window systems deliver them; the window must end with the outer rectangle
// it was restored to, whichever frame it had on the way.
TEST(FormFrame, ARestoredWindowGetsItsOuterRectangleInTheFrameOfTheNormalState)
{
    // The expected client sizes follow from Wanted less the frame in force: 997x727 with
    // NormalFrame, 995x748 with 2-pixel margins, and the whole 999x752 when no frame is ever told.
    const struct {
        const char *what;
        std::vector<Sighting> events;
        std::optional<QSize> client; // the client size of the last placement; none: not placed
        int placements;
    } cases[] = {
        {"shown normal, the frame told with a later move",
         {normal(Event::Shown, Untold), normal(Event::Placed, Untold), normal(Event::Placed, NormalFrame)},
         QSize(997, 727), 1},
        {"the frame known when shown (offscreen platform)", {normal(Event::Shown, QMargins(2, 2, 2, 2))},
         QSize(995, 748), 1},
        {"restored maximised, then put back to normal: the state changes before the frame",
         joined(ShownMaximised, {normal(Event::StateChanged, MaximisedFrame), normal(Event::Placed, NormalFrame),
                                 normal(Event::Placed, NormalFrame)}),
         QSize(997, 727), 1},
        {"restored maximised, then put back to normal: the normal frame told late",
         joined(ShownMaximised, {normal(Event::StateChanged, MaximisedFrame), normal(Event::Placed, MaximisedFrame),
                                 normal(Event::Placed, MaximisedFrame), normal(Event::Other, NormalFrame),
                                 normal(Event::Other, NormalFrame)}),
         QSize(997, 727), 2},
        {"restored maximised and left so", joined(ShownMaximised, {maximised(Event::Waited, MaximisedFrame)}),
         std::nullopt, 0},
        {"a window system that never tells a frame",
         {normal(Event::Shown, Untold), normal(Event::Placed, Untold), normal(Event::Waited, Untold)},
         QSize(999, 752), 1},
        {"settled, then resized by the user",
         {normal(Event::Shown, Untold), normal(Event::Placed, NormalFrame), normal(Event::Placed, NormalFrame),
          normal(Event::Other, NormalFrame), normal(Event::Waited, NormalFrame)},
         QSize(997, 727), 1},
    };
    // A fresh tracker for each case. Every non-empty return of seen counts as a placement, and the
    // last one is kept.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        form_frame::Tracker tracker;
        tracker.want(Wanted);
        std::optional<form_frame::Placement> last;
        int placements = 0;
        for (const Sighting &sighting : c.events)
            if (const auto placement = tracker.seen(sighting)) {
                last = placement;
                ++placements;
            }
        EXPECT_EQ(placements, c.placements);
        // A window left maximised gets no placement and keeps Wanted pending.
        if (!c.client) {
            EXPECT_EQ(tracker.wanted(), std::optional<QRect>(Wanted)) << "still waiting for the normal state";
            continue;
        }
        ASSERT_TRUE(last.has_value());
        // The outer top-left is Wanted's in every placed case, whatever frame was seen on the way.
        EXPECT_EQ(last->outerTopLeft, Wanted.topLeft());
        EXPECT_EQ(last->clientSize, *c.client);
    }
}

// What a window closed maximised stores as its normal geometry.
TEST(FormFrame, AMaximisedWindowTellsItsNormalOuterRectangle)
{
    // (301, 244, 997, 727): Wanted moved in by 1 on the left and 20 at the top.
    const QRect normalClient = Wanted.marginsRemoved(NormalFrame);
    // Only the false cases pass it. No expected result equals it, so a maximised window never
    // reports its maximised rectangle as normal.
    const QRect maximisedOuter(0, 0, 1600, 1200);
    const struct {
        const char *what;
        std::optional<QRect> wanted;
        std::vector<Sighting> events;
        std::optional<QRect> normalOuter;
    } cases[] = {
        {"maximised after it was normal",
         std::nullopt,
         {normal(Event::Shown, Untold), normal(Event::Placed, NormalFrame), maximised(Event::StateChanged, NormalFrame),
          maximised(Event::Placed, MaximisedFrame)},
         Wanted},
        {"restored maximised and never normal since", Wanted, ShownMaximised, Wanted},
        {"back to normal with the frame told late, then maximised again",
         std::nullopt,
         joined(ShownMaximised, {normal(Event::StateChanged, MaximisedFrame), normal(Event::Placed, MaximisedFrame),
                                 normal(Event::Other, NormalFrame), maximised(Event::StateChanged, NormalFrame),
                                 maximised(Event::Placed, MaximisedFrame)}),
         Wanted},
        {"maximised before any frame was told",
         std::nullopt,
         {normal(Event::Shown, Untold), maximised(Event::StateChanged, Untold),
          maximised(Event::Placed, MaximisedFrame)},
         std::nullopt},
    };
    // wanted is empty for windows shown normal, and is Wanted for the one restored maximised.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        form_frame::Tracker tracker;
        tracker.want(c.wanted);
        for (const Sighting &sighting : c.events)
            tracker.seen(sighting);
        // Adding NormalFrame back to normalClient gives (301-1, 244-20, 997+2, 727+25) = Wanted.
        // Without any normal frame seen, the result is empty.
        EXPECT_EQ(tracker.normalOuter(false, maximisedOuter, normalClient), c.normalOuter);
    }
    // Only one placement is seen, and the true flag makes the given outer rectangle come back
    // unchanged, ignoring the empty client.
    form_frame::Tracker shownNormal;
    shownNormal.seen(normal(Event::Placed, NormalFrame));
    EXPECT_EQ(shownNormal.normalOuter(true, QRect(5, 6, 700, 500), QRect()), QRect(5, 6, 700, 500))
        << "a normal window tells its outer rectangle as it is";
}

#include "IniHandler_forms_test.moc"
