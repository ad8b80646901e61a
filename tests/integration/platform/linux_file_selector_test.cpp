#include "plugins/linux_file_selector.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

// Qt's own file dialog (no platform theme offers a native one offscreen), answered the way a
// user would: a name typed or kept, then open, save or cancel.
class LinuxFileSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("notes.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        window->show();
    }

    FileSelector::Request request(const QString &suggestedName = {}) const
    {
        FileSelector::Request asked;
        asked.parent = window.get();
        asked.title = QStringLiteral("Speichern unter");
        asked.directory = dir.path();
        asked.suggestedName = suggestedName;
        return asked;
    }

    // Lets `answer` act on the dialog the task opened and gives what the task handed back.
    std::optional<QString> answer(QCoro::Task<std::optional<QString>> task,
                                  QFileDialog::AcceptMode mode,
                                  const std::function<void(QFileDialog *)> &act)
    {
        QFileDialog *dialog = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            dialog = window->findChild<QFileDialog *>();
            return dialog && dialog->isVisible();
        }));
        if (dialog) {
            EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
            EXPECT_EQ(dialog->acceptMode(), mode);
            EXPECT_EQ(QDir(dialog->directory()), QDir(dir.path()));
            act(dialog);
        }
        return runTask(std::move(task), 5s);
    }

    static void type(QFileDialog *dialog, const QString &text)
    {
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        field->setText(text);
    }

    QTemporaryDir dir;
    std::unique_ptr<QWidget> window;
    LinuxFileSelector selector;
};

TEST_F(LinuxFileSelectorTest, OpenGivesTheChosenFileOrNothing)
{
    auto chosen =
        answer(selector.openFile(request()), QFileDialog::AcceptOpen, [](QFileDialog *dialog) {
            type(dialog, QStringLiteral("notes.txt"));
            static_cast<QDialog *>(dialog)->accept();
        });
    EXPECT_EQ(chosen, QDir(dir.path()).absoluteFilePath(QStringLiteral("notes.txt")));

    chosen = answer(selector.openFile(request()), QFileDialog::AcceptOpen, [](QFileDialog *dialog) {
        type(dialog, QStringLiteral("notes.txt"));
        dialog->reject();
    });
    EXPECT_EQ(chosen, std::nullopt);
}

TEST_F(LinuxFileSelectorTest, SaveGivesThePlaceChosenWithoutMakingTheFile)
{
    // The proposed name, kept.
    auto chosen = answer(selector.saveFile(request(QStringLiteral("Bescheid.pdf"))),
                         QFileDialog::AcceptSave, [](QFileDialog *dialog) {
                             auto *field =
                                 dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                             ASSERT_NE(field, nullptr);
                             EXPECT_EQ(field->text(), QStringLiteral("Bescheid.pdf"));
                             static_cast<QDialog *>(dialog)->accept();
                         });
    const QString path = QDir(dir.path()).absoluteFilePath(QStringLiteral("Bescheid.pdf"));
    EXPECT_EQ(chosen, path);
    EXPECT_FALSE(QFile::exists(path));

    chosen = answer(selector.saveFile(request(QStringLiteral("Bescheid.pdf"))),
                    QFileDialog::AcceptSave, [](QFileDialog *dialog) { dialog->reject(); });
    EXPECT_EQ(chosen, std::nullopt);
}
