/*
 * Tests re-addressing of the simulated transmitter at 0x28 from the main window. Each test waits
 * for the first scan, picks a new address in new_slaveaddr_combo, answers the dialogs through the
 * fixture's answer helpers and triggers the change action. It then checks what the procedure
 * appended to the log since the test's own SetUp, and the simulator's state of transmitter 0: its
 * address, open page, command mode, memory words and checksum. Subclasses swap the scenario text
 * to change the transmitter's starting state. Faults are set on the simulator before the change is
 * triggered.
 */
#include "../services/dialog_driver.h"
#include "main_window_fixture.h"

#include "app/quit_signals.h"
#include "session/session.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <csignal>
#include <unistd.h>

namespace {

QString logText()
{
    // The log sits under the fixture's home directory. If it cannot be opened, the result is an
    // empty string, and newLog is then empty too.
    QFile file(MainWindowTest::home().filePath(QStringLiteral("data/Orvel_IIC_Zorbit/logs/log.txt")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class Readdress : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The size is taken after the base SetUp, so the lines written during startup are left out
        // of newLog.
        logStart = logText().size();
    }
    // What this test added to the log.
    QString newLog() const { return logText().mid(logStart); }

    void pick(const char *address)
    {
        auto *combo = child<QComboBox>("new_slaveaddr_combo");
        const int index = combo->findText(QString::fromLatin1(address));
        ASSERT_GE(index, 0) << address;
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, since Qt sends that signal only for user
        // interaction. The signal is therefore emitted by hand, as a user's pick would do.
        emit combo->activated(index);
    }
    void changeAddress()
    {
        // Only when nothing is picked does the helper fall back to 0x30. A test that picked an
        // address beforehand keeps its own pick.
        if (child<QComboBox>("new_slaveaddr_combo")->currentIndex() < 0)
            pick("0x30");
        // The change button is enabled only once an address is picked, so the action is triggered
        // only after it has become enabled.
        ASSERT_TRUE(waitFor([this] { return child<QToolButton>("change_addr_btn")->isEnabled(); }));
        child<QAction>("change_address_Action")->trigger();
    }
    iowsim_transmitter_info chip()
    {
        // The info is zero-initialised and then filled by iowsim_get_transmitter for transmitter
        // 0.
        iowsim_transmitter_info info{};
        sim.iowsim_get_transmitter(0, &info);
        return info;
    }

    qsizetype logStart = 0;
};

} // namespace

TEST_F(Readdress, ListOffersEveryOtherAddressAndKeepsThePick)
{
    ASSERT_TRUE(waitForScan());
    auto *combo = child<QComboBox>("new_slaveaddr_combo");
    // There are 128 seven-bit addresses from 0x00 to 0x7F. Leaving out the current 0x28 gives 127
    // entries.
    ASSERT_EQ(combo->count(), 127);
    EXPECT_EQ(combo->findText(QStringLiteral("0x28")), -1);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("0x00"));
    EXPECT_EQ(combo->itemText(126), QStringLiteral("0x7F"));
    pick("0x30");
    // Rebuilds the list as a new scan result would, to check that the pick is kept.
    form->show_slaveAddr({{0x28}, 0x28, {}});
    EXPECT_EQ(combo->currentText(), QStringLiteral("0x30")) << "the pick survives a rebuild";
}

TEST_F(Readdress, ConfirmedChangeMovesTheTransmitter)
{
    ASSERT_TRUE(waitForScan());
    pick("0x30");
    QString question;
    answerNextDialog(6, &question);
    changeAddress();
    // The timeout is 15000 ms because the procedure runs through command mode, the copy, the
    // verification and a power cycle.
    ASSERT_TRUE(waitFor([this] { return newLog().contains(QStringLiteral("Re-addressing succesfully completed")); }, 15000))
        << newLog().toStdString();
    EXPECT_EQ(question, QStringLiteral("Do you wish to continue with assigning new slave address: 0x30 to device at 0x28 ?"));
    EXPECT_EQ(chip().address, 0x30);
    EXPECT_EQ(chip().current_page, 1);
    EXPECT_EQ(chip().pages[1][0x02], 0x0030) << "COM_Config of the new page";
    // The word at 0x17 must equal the simulator's own checksum over page 1.
    EXPECT_EQ(chip().pages[1][0x17], sim.iowsim_checksum(chip().pages[1])) << "the chip made a valid checksum";
    EXPECT_EQ(chip().memory_error, 0);
    for (const char *line : {"IIC-Mode successfully disabled", "Command Mode successfully enabled",
                             "Memory successfully copied", "Verification of memory successfully executed",
                             "Checksum successfully generated", "Successfully switched ON after re-addressing"})
        EXPECT_TRUE(newLog().contains(QString::fromLatin1(line))) << line;
    ASSERT_TRUE(waitFor([this] { return child<QComboBox>("slaveaddr_combo")->currentText() == QStringLiteral("0x30"); }))
        << "the next scan finds it at its new address";
    // The new current address drops out of the list of targets.
    EXPECT_EQ(child<QComboBox>("new_slaveaddr_combo")->findText(QStringLiteral("0x30")), -1);
    // After this move to page 1, the label counts two changes left. ReaddressLastChange shows that
    // page 2 leaves one.
    EXPECT_TRUE(waitFor([this] { return text("changes_left") == QStringLiteral("Two more changes of slave address left."); }));
}

TEST_F(Readdress, DecliningWritesNothingAndScansAgain)
{
    ASSERT_TRUE(waitForScan());
    pick("0x31");
    answerNextDialog(7);
    changeAddress();
    ASSERT_TRUE(waitFor([this] { return newLog().contains(QStringLiteral("User canceled re-addressing procedure")); }));
    // Command mode is entered before the question is asked, so declining happens after that step
    // and before any copy.
    EXPECT_TRUE(newLog().contains(QStringLiteral("Command Mode successfully enabled")));
    EXPECT_FALSE(newLog().contains(QStringLiteral("Memory successfully copied")));
    EXPECT_EQ(chip().current_page, 0);
    EXPECT_EQ(chip().command_mode, 0) << "power-cycled out of command mode";
    EXPECT_TRUE(waitFor([this] { return form->session().scan_running(); })) << "scanning starts again";
}

TEST_F(Readdress, AnIncompleteImageIsRefusedInWordsAndScanningGoesOn)
{
    ASSERT_TRUE(waitForScan());
    // Every memory read now misses Offset_B, so the image is never complete.
    ASSERT_TRUE(sim.iowsim_set_fault(0, IOWSIM_FAULT_NACK_READ_AFTER, 0x05));
    // The next cycle's memory read fails and empties the device panel.
    ASSERT_TRUE(waitFor([this] { return child<QLineEdit>("dev_status_ed")->text() == QStringLiteral("-------"); }));
    pick("0x32");
    QString message;
    answerNextDialog(1, &message);
    changeAddress();
    ASSERT_TRUE(waitFor([this] { return newLog().contains(QStringLiteral("Error re-addressing device")); }, 15000));
    const QString reason = QStringLiteral("The memory image was not read completely from this transmitter. Nothing "
                                          "was written; let the scan read it again.");
    EXPECT_TRUE(newLog().contains(QStringLiteral("Re-addressing refused: memory image incomplete")));
    EXPECT_FALSE(newLog().contains(QStringLiteral("Problems to copy memory"))) << "nothing was copied";
    // The missing command-mode line shows that the refusal comes from the stored image alone,
    // before the bus is used.
    EXPECT_FALSE(newLog().contains(QStringLiteral("Command Mode successfully enabled"))) << "refused before the bus";
    // The message dialog is answered on the event loop after the log line is written, so the test
    // waits until the captured text arrives.
    ASSERT_TRUE(waitFor([&message] { return !message.isEmpty(); }));
    EXPECT_EQ(message, QStringLiteral("Re-addressing failed:\n") + reason);
    EXPECT_EQ(chip().current_page, 0) << "no page was opened";
    EXPECT_EQ(chip().address, 0x28);
    EXPECT_EQ(chip().command_mode, 0);
    EXPECT_TRUE(waitFor([this] { return form->session().scan_running(); })) << "the panel shows the transmitter again";
}

namespace {

class ReaddressNoCommandMode : public Readdress
{
protected:
    // A zero command window gives the transmitter no time to enter command mode, so the procedure
    // fails at that step.
    std::string scenario() override { return scenarioFile("[transmitter.t]\naddress = 0x28\ncommand_window_ms = 0\n"); }
};

} // namespace

TEST_F(ReaddressNoCommandMode, StopsBeforeTheQuestion)
{
    ASSERT_TRUE(waitForScan());
    QString message;
    answerNextDialog(1, &message);
    changeAddress();
    ASSERT_TRUE(waitFor([this] { return newLog().contains(QStringLiteral("Error re-addressing device")); }, 15000));
    EXPECT_TRUE(newLog().contains(QStringLiteral("Problems to enable Command Mode")));
    ASSERT_TRUE(waitFor([&message] { return !message.isEmpty(); }));
    // Only the failure dialog is captured: the expected text shows that the confirmation question
    // was never reached.
    EXPECT_EQ(message, QStringLiteral("Re-addressing failed:\nProblems to enable Command Mode\n"
                                      "The transmitter now answers at 0x28"))
        << "no confirmation was asked";
    EXPECT_TRUE(newLog().contains(QStringLiteral("The transmitter now answers at 0x28")));
    EXPECT_TRUE(waitFor([this] { return form->session().scan_running(); })) << "scanning starts again after a failure";
    // Detect Dongle still works afterwards.
    form->findChild<QAction *>(QStringLiteral("detect_dongle_Action"))->trigger();
    QTest::qWait(500);
    EXPECT_TRUE(form->session().scan_running());
}

TEST_F(Readdress, ZeroIsANewAddressToo)
{
    ASSERT_TRUE(waitForScan());
    pick("0x00");
    answerNextDialog(6);
    changeAddress();
    ASSERT_TRUE(waitFor([this] { return newLog().contains(QStringLiteral("Re-addressing succesfully completed")); }, 15000));
    EXPECT_EQ(chip().address, 0x00);
    EXPECT_TRUE(waitFor([this] { return child<QComboBox>("slaveaddr_combo")->currentText() == QStringLiteral("0x00"); }));
    // With 0x00 now current, the list of targets starts at 0x01.
    EXPECT_EQ(child<QComboBox>("new_slaveaddr_combo")->itemText(0), QStringLiteral("0x01"));
    // The address just written is no pick for the next change, and nothing stands in for it.
    EXPECT_EQ(child<QComboBox>("new_slaveaddr_combo")->currentIndex(), -1);
    EXPECT_TRUE(waitFor([this] { return text("changes_left") == QStringLiteral("Two more changes of slave address left."); }));
    // No address is picked after the change, so the button stays disabled until pick selects one.
    EXPECT_FALSE(child<QToolButton>("change_addr_btn")->isEnabled());
    pick("0x31");
    EXPECT_TRUE(child<QToolButton>("change_addr_btn")->isEnabled());
}

TEST_F(Readdress, TheQuestionHasNoAsItsDefaultAnswer)
{
    ASSERT_TRUE(waitForScan());
    pick("0x34");
    QString defaultButton, focused;
    // The driver records the dialog's default button and its focus widget, then presses Return, so
    // that the test sees what Return alone chooses.
    DialogDriver<TmsgDialog> enter([&](TmsgDialog &dialog) {
        QPushButton *chosen = dialog.defaultButton();
        defaultButton = chosen ? chosen->text() : QString();
        focused = dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString();
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    changeAddress();
    ASSERT_TRUE(waitFor([this] { return newLog().contains(QStringLiteral("User canceled re-addressing procedure")); }));
    // ran() checks that the dialog really appeared and was handled by the driver.
    EXPECT_TRUE(enter.ran());
    EXPECT_EQ(defaultButton, QStringLiteral("No"));
    EXPECT_EQ(focused, QStringLiteral("no_btn"));
    EXPECT_EQ(chip().current_page, 0) << "Enter wrote nothing";
    EXPECT_EQ(chip().address, 0x28);
}

TEST_F(Readdress, FailingToSwitchI2cOffAloneDoesNotStopIt)
{
    ASSERT_TRUE(waitForScan());
    // Transmitter -1 puts the fault on the adapter. The test expects it to hit only the switch-off
    // of IIC mode, which is logged as not done, while the change still completes.
    ASSERT_TRUE(sim.iowsim_set_fault(-1, IOWSIM_FAULT_REFUSE_WRITE, 0x0100));
    pick("0x33");
    answerNextDialog(6);
    changeAddress();
    ASSERT_TRUE(waitFor([this] { return newLog().contains(QStringLiteral("Re-addressing succesfully completed")); }, 15000))
        << newLog().toStdString();
    EXPECT_TRUE(newLog().contains(QStringLiteral("IIC-Mode NOT disabled")));
    EXPECT_EQ(chip().address, 0x33);
}

// The checksum's acknowledgement comes more than a second late: the change goes on, is in place,
// and the notice says the answer came late.
TEST_F(Readdress, ALateChecksumAcknowledgementIsADoneChangeThatSaysSo)
{
    ASSERT_TRUE(waitForScan());
    pick("0x35");
    // Asked in command mode, the worker stopped: from here the write is 0x5E, 23 words, the
    // read-back (24 words and the memory status, each a command and a read), then 0xAA.
    constexpr unsigned long Checksum = 1 + 23 + 2 * 25 + 1;
    // The delay is set from inside the callback of the confirmation, so the answers are counted
    // from the confirmation onward. 1200 ms is more than a second late.
    answerDialogs({6}, nullptr, [this](int) { sim.iowsim_delay_answer(Checksum, 1200); });
    changeAddress();
    ASSERT_TRUE(waitFor([this] { return newLog().contains(QStringLiteral("Re-addressing succesfully completed")); }, 15000))
        << newLog().toStdString();
    // doneNotice is filled after the completion is logged, so the test waits for it before
    // comparing.
    ASSERT_TRUE(waitFor([] { return !doneNotice().isEmpty(); }));
    EXPECT_EQ(doneNotice(), QStringLiteral("The transmitter now answers at 0x35 instead of 0x28.\nAn answer of the adapter "
                                           "came late; the transmitter was read back and holds exactly the change."));
    EXPECT_TRUE(newLog().contains(QStringLiteral("Answer came late : ")));
    EXPECT_TRUE(newLog().contains(QStringLiteral("An answer of the adapter came late; the transmitter holds exactly the change")));
    EXPECT_EQ(chip().address, 0x35);
    EXPECT_EQ(chip().current_page, 1);
}

TEST_F(Readdress, AWordThatDidNotArriveFailsTheVerificationAndShowsBothImages)
{
    ASSERT_TRUE(waitForScan());
    ASSERT_TRUE(sim.iowsim_set_fault(0, IOWSIM_FAULT_IGNORE_WRITE, 0x07));
    pick("0x34");
    QStringList messages;
    QString status, tcg, written, readBack;
    // Two dialogs are answered. The callback acts only on the second one, the failure message, and
    // at that point reads the status bar and row 8 of the memory view, which is visible then.
    answerDialogs({6, 1}, &messages, [&](int dialog) {
        if (dialog != 1)
            return;
        status = text("status_middle_label");
        EXPECT_TRUE(memory->isVisible());
        // Column 1 gives the word's name, column 3 the written value and column 5 the read-back
        // value.
        tcg = memory->cell_text(8, 1);
        written = memory->cell_text(8, 3);
        readBack = memory->cell_text(8, 5);
    });
    changeAddress();
    ASSERT_TRUE(waitFor([this] { return newLog().contains(QStringLiteral("Error re-addressing device")); }, 15000));
    ASSERT_TRUE(waitFor([&messages] { return messages.size() == 2; }));
    // Powered up again from the half-finished page, the transmitter answers at its new address.
    EXPECT_EQ(messages[1], QStringLiteral("Re-addressing failed:\nVerification of memory failed !\n"
                                          "The transmitter now answers at 0x34\n"
                                          "Its memory was written and may be damaged, and one of its changes of address "
                                          "may be used up. The way back: File → Re-addressing journal…, select this "
                                          "attempt and press \"Restore before-image…\"."));
    // The transmitter has left command mode after the failure.
    EXPECT_EQ(chip().command_mode, 0);
    EXPECT_TRUE(newLog().contains(QStringLiteral("Verification of memory failed")));
    // The page it came up with has no checksum: the status bar tells the way back.
    EXPECT_EQ(status, QStringLiteral("The transmitter reports a memory error: write its before-image back from File, "
                                     "Re-addressing journal"));
    EXPECT_EQ(tcg, QStringLiteral("Tcg"));
    EXPECT_NE(written, readBack) << "written and read-back Tcg differ";
    EXPECT_EQ(readBack, QStringLiteral("0x0000"));
    EXPECT_FALSE(newLog().contains(QStringLiteral("Checksum successfully generated")));
}

namespace {

class ReaddressLastChange : public Readdress
{
protected:
    // The transmitter starts on page 2, so the label reports only one change of address left.
    std::string scenario() override { return scenarioFile("[transmitter.t]\naddress = 0x28\npage = 2\n"); }
};

} // namespace

TEST_F(ReaddressLastChange, TheLastChangeWorksThenTheButtonIsDisabled)
{
    ASSERT_TRUE(waitForScan());
    ASSERT_TRUE(waitFor([this] { return text("changes_left") == QStringLiteral("One change of slave address left."); }));
    pick("0x35");
    answerNextDialog(6);
    changeAddress();
    ASSERT_TRUE(waitFor([this] { return newLog().contains(QStringLiteral("Re-addressing succesfully completed")); }, 15000));
    // The change moves the transmitter to page 3, after which the label says no change is possible
    // and the button is disabled.
    EXPECT_EQ(chip().current_page, 3);
    ASSERT_TRUE(waitFor([this] { return text("changes_left") == QStringLiteral("Change of address not possible!"); }));
    EXPECT_FALSE(child<QToolButton>("change_addr_btn")->isEnabled());
}

TEST_F(Readdress, AQuitWhileAChangeRunsClosesTheWindowOnceTheChangeHasEnded)
{
    ASSERT_TRUE(waitForScan());
    bool closed = false;
    // closed is set from Tmain_Form::closed, which is the proof that the window really shut.
    QObject::connect(form.get(), &Tmain_Form::closed, form.get(), [&closed] { closed = true; });
    bool closedAtOnce = true;
    // A quit signal closes the window as the close box does; here while the question is open.
    answerDialogs({6}, nullptr, [&](int) { closedAtOnce = form->close(); });
    ASSERT_NO_FATAL_FAILURE(changeAddress());
    // The timeout is 20000 ms, enough for the whole change plus the deferred close.
    ASSERT_TRUE(waitFor([&closed] { return closed; }, 20000));
    EXPECT_FALSE(closedAtOnce) << "not while the procedure holds the adapter";
    const iowsim_transmitter_info info = chip();
    EXPECT_EQ(info.current_page, 1) << "the change went through";
    EXPECT_EQ(info.address, 0x30);
    EXPECT_EQ(info.pages[1][0x17], sim.iowsim_checksum(info.pages[1]));
}

TEST_F(Readdress, ATermSignalInTheMiddleOfTheWriteClosesTheWindowOnlyAfterTheChange)
{
    ASSERT_TRUE(waitForScan());
    struct sigaction before = {};
    // The current SIGTERM handler is saved, so that it can be put back after the test has
    // installed its own.
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &before), 0);
    ASSERT_TRUE(quit_signals::install(form.get(), [this] { form->close(); }));
    bool closed = false;
    QObject::connect(form.get(), &Tmain_Form::closed, form.get(), [&closed] { closed = true; });
    bool sent = false;
    bool closedDuringTheChange = false;
    // Every published record is inspected. The first Write step sends SIGTERM, and any procedure
    // step published after the close flags a close that came too early.
    QObject::connect(&form->session(), &TSession::published, form.get(), [&](const session::Record &r) {
        const auto *step = std::get_if<session::ProcedureStep>(&r);
        // sent keeps the signal to a single one, even if Write is published more than once.
        if (step && step->step == readdress::Step::Write && !sent) {
            sent = true;
            ::kill(::getpid(), SIGTERM); // to the process, as a service manager sends it
        }
        if (step && closed)
            closedDuringTheChange = true;
    });
    answerNextDialog(6);
    ASSERT_NO_FATAL_FAILURE(changeAddress());
    const bool ended = waitFor([&closed] { return closed; }, 20000);
    // The old handler is restored before the ASSERTs, because a failing ASSERT returns at once and
    // would otherwise leave the test's handler installed.
    sigaction(SIGTERM, &before, nullptr);
    ASSERT_TRUE(sent) << "the write step was never published";
    ASSERT_TRUE(ended) << "the signal did not close the window";
    EXPECT_FALSE(closedDuringTheChange);
    const iowsim_transmitter_info info = chip();
    EXPECT_EQ(info.current_page, 1) << "the change went through";
    EXPECT_EQ(info.address, 0x30);
    // The checksum word matches the simulator's, so the write finished intact despite the signal.
    EXPECT_EQ(info.pages[1][0x17], sim.iowsim_checksum(info.pages[1]));
    EXPECT_TRUE(newLog().contains(QStringLiteral("Re-addressing succesfully completed"))) << newLog().toStdString();
}
