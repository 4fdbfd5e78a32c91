// Where the windows come back after restarts, and where the memory map and table open.
#include "services/settings/IniHandler.h"
#include "main_window_fixture.h"

#include <QScreen>

namespace {

// Reopens MainWindowTest's main, memory and table windows as a restart of the program would, to
// check the places kept in the settings.
class WindowPlacement : public MainWindowTest
{
protected:
    void TearDown() override
    {
        MainWindowTest::TearDown();
        // Other tests of this program open the windows as designed.
        TIniHandler *ini = TIniHandler::getInstance();
        for (const char *name : {"Tmain_Form", "TlogForm"})
            ini->writeGeometry(QString::fromLatin1(name), {-1, -1, -1, -1, 0});
    }

    // Closes the program's windows as the user does and starts them again.
    void restart()
    {
        // Closing first lets the main window store its place as it does when the user closes it.
        // New memory and table windows exist before the new main window, so attach_windows gets
        // live windows.
        form->close();
        form.reset();
        table.reset();
        memory.reset();
        memory = std::make_unique<Tmemory_Form>();
        table = std::make_unique<Ttable_form>();
        form = std::make_unique<Tmain_Form>(std::make_unique<TSession>());
        // Message dialogs must follow the new main window, because the old one was just destroyed.
        TmsgDialog::setMainWindow(form.get());
        form->attach_windows({nullptr, memory.get(), nullptr, table.get()});
        form->show();
        settle();
    }
    // A 30 ms wait lets show, move and resize events be handled before any geometry is read.
    static void settle() { QTest::qWait(30); }
    static QWidget *logViewer() { return dynamic_cast<QWidget *>(TLogFile::getInstance()->viewer()); }
    static QRect screenArea(const QWidget &w) { return w.screen()->availableGeometry(); }
};

} // namespace

TEST_F(WindowPlacement, GeometryIsTheSameAfterTenRestarts)
{
    settle();
    form->setGeometry(40, 30, 990, 720);
    TLogFile::getInstance()->enableForm();
    settle();
    logViewer()->setGeometry(20, 300, 610, 230);
    settle();
    const QRect mainOuter = form->frameGeometry();
    const QRect viewerOuter = logViewer()->frameGeometry();
    TLogFile::getInstance()->disableForm(); // released while shown: stores its place

    QRect memoryOuter, tableOuter;
    // Ten restarts in a row must give back the same frame rectangles. The memory and table places
    // are taken at the first restart and must then stay the same.
    for (int start = 1; start <= 10; ++start) {
        SCOPED_TRACE(start);
        restart();
        EXPECT_EQ(form->frameGeometry(), mainOuter);
        TLogFile::getInstance()->enableForm();
        settle();
        ASSERT_NE(logViewer(), nullptr);
        EXPECT_EQ(logViewer()->frameGeometry(), viewerOuter);
        TLogFile::getInstance()->disableForm();
        memory->show();
        table->show();
        settle();
        if (start == 1) {
            memoryOuter = memory->frameGeometry();
            tableOuter = table->frameGeometry();
        }
        EXPECT_EQ(memory->frameGeometry(), memoryOuter);
        EXPECT_EQ(table->frameGeometry(), tableOuter);
    }
    // The stored record holds the outer frame rectangle, matching frameGeometry.
    const TFormGeometry stored = TIniHandler::getInstance()->readGeometry(QStringLiteral("Tmain_Form"));
    EXPECT_EQ(QRect(stored.left, stored.top, stored.width, stored.height), mainOuter);
}

// A window closed maximised opens maximised and, put back to normal, has the size it had before it
// was maximised, however often that is repeated.
TEST_F(WindowPlacement, AMaximisedWindowKeepsItsNormalSizeAcrossRestarts)
{
    settle();
    form->setGeometry(40, 30, 990, 720);
    settle();
    const QRect normal = form->frameGeometry();
    restart();
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        form->showMaximized();
        settle();
        // Without this guard, a platform that ignores maximising would make the rest of the loop
        // prove nothing.
        ASSERT_NE(form->frameGeometry(), normal) << "the platform maximises";
        restart();
        // Each round: closed maximised, the window opens maximised; put back to normal, it has its
        // old size; closed normal, it opens at that size.
        EXPECT_TRUE(form->isMaximized());
        form->showNormal();
        settle();
        EXPECT_EQ(form->frameGeometry(), normal);
        restart();
        EXPECT_EQ(form->frameGeometry(), normal) << "closed in its normal state";
    }
}

TEST_F(WindowPlacement, MemoryMapAndTableOpenCentredOverTheMainWindow)
{
    settle();
    form->setGeometry(50, 40, 990, 720);
    settle();
    // Each window opens within 2 pixels of the main window's centre, with its top-left corner
    // inside the screen area and on the same screen.
    for (QWidget *window : std::initializer_list<QWidget *>{memory.get(), table.get()}) {
        SCOPED_TRACE(window->metaObject()->className());
        window->show();
        settle();
        const QPoint offset = window->frameGeometry().center() - form->frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 2) << "over the main window";
        EXPECT_TRUE(screenArea(*form).contains(window->frameGeometry().topLeft()));
        EXPECT_EQ(window->screen(), form->screen());
    }
    // A main window near the screen's corner: the window stays on the screen.
    memory.reset();
    // A new memory window, attached again, is placed afresh on its first show, this time with the
    // main window moved.
    memory = std::make_unique<Tmemory_Form>();
    form->attach_windows({nullptr, memory.get(), nullptr, table.get()});
    const QRect area = screenArea(*form);
    // With the main window in the area's top-left corner, the checks below require the memory
    // window not to start above or left of the area.
    form->move(area.topLeft());
    settle();
    memory->show();
    settle();
    EXPECT_GE(memory->frameGeometry().top(), area.top());
    EXPECT_GE(memory->frameGeometry().left(), area.left());
}

TEST_F(WindowPlacement, AStoredPlaceOffEveryScreenOrTooLargeComesBackOnTheScreen)
{
    const QRect area = screenArea(*form);
    // Read before the first write below, so it is an upper bound for each case.
    const QSize designed = form->frameGeometry().size(); // nothing stored yet
    const struct {
        const char *what;
        TFormGeometry stored;
    } cases[] = {
        {"far right", {area.right() + 4000, 100, 997, 727, 0}},
        {"far above", {100, -5000, 997, 727, 0}},
        {"larger than the screen", {0, 0, area.width() * 3, area.height() * 3, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TIniHandler::getInstance()->writeGeometry(QStringLiteral("Tmain_Form"), c.stored);
        // The main window is built anew for each case, so it reads the record just written.
        form.reset();
        form = std::make_unique<Tmain_Form>(std::make_unique<TSession>());
        form->attach_windows({nullptr, memory.get(), nullptr, table.get()});
        form->show();
        settle();
        const QRect outer = form->frameGeometry();
        EXPECT_TRUE(area.contains(outer.topLeft())) << outer.x() << "," << outer.y();
        EXPECT_LE(outer.width(), designed.width()) << "the designed size, not the stored one";
        EXPECT_LE(outer.height(), designed.height());
    }
}
