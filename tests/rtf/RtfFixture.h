#pragma once
// Shared ground of the library's tests: the library loaded as the program
// loads it, a fresh directory per test, answered message boxes, and helpers
// that write a template, run the export and cut the output at a bookmark.

#include "DocumentDescription.h"
#include "KxRtfLibrary.h"

#include "platform/ui/Messages.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>

class RtfFixture : public ::testing::Test {
public:
    // "{\*\bkmkstart N}placeholder{\*\bkmkend N}"
    static std::string bookmark(const std::string &name, const std::string &placeholder = "XXX");
    // What the output holds between the start and end group of a bookmark.
    static std::string between(const std::string &document, const std::string &name);
    static std::string cp1250(const QString &text);
    // An ASCII text as a reader with \uc1 sees it: each \uN with the one
    // fallback after it is the character N; other bytes stand for themselves.
    static QString unicodeText(const std::string &rtf);

protected:
    void SetUp() override;

    QString dir() const { return tmp_.path(); }
    QString path(const QString &name) const { return tmp_.filePath(name); }
    void writeFile(const QString &name, const QByteArray &bytes) const;
    QByteArray readFile(const QString &name) const;
    QStringList files() const;

    // Template "szablon.rtf" and output "wynik.rtf" in the test's directory.
    void useTemplate(DocumentDescription &description, const std::string &templateText) const;
    int32_t make(const DocumentDescription &description) const;
    // Runs the export, expects success and gives the output.
    std::string generate(DocumentDescription &description, const std::string &templateText) const;

    KxRtfLibrary library_;
    std::unique_ptr<platform::ui::ScriptedResponder> boxes_;

private:
    QTemporaryDir tmp_;
};
