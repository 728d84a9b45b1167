/*
 * Gives each test a loaded library, its own temporary directory and a fresh scripted responder,
 * plus helpers built on them. useTemplate writes a template into that directory and points the
 * description at it. make turns the description into a record and calls the export; generate does
 * both and reads the output back. between and unicodeText then cut and decode that output for
 * comparison.
 */
#include "RtfFixture.h"

#include "platform/text/Cp1250.h"

#include <QDir>
#include <QFile>

#include <cctype>
#include <string>

void RtfFixture::SetUp()
{
    // A fatal failure in SetUp skips the test body, so no test runs against an unloaded library or
    // a missing directory.
    ASSERT_TRUE(library_.loaded()) << library_.loadError();
    ASSERT_TRUE(tmp_.isValid());
    // Each test gets its own responder, so shown() holds only the boxes of that test.
    boxes_ = std::make_unique<platform::ui::ScriptedResponder>();
}

void RtfFixture::writeFile(const QString &name, const QByteArray &bytes) const
{
    QFile file(path(name));
    // An ASSERT failure here returns only from this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    file.write(bytes);
}

QByteArray RtfFixture::readFile(const QString &name) const
{
    QFile file(path(name));
    // A missing file gives an empty array, so the caller's comparison fails rather than the test
    // stopping.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QStringList RtfFixture::files() const
{
    // Hidden files are listed so that leftovers starting with a dot are caught. Sorting by name
    // lets tests compare against a fixed list.
    return QDir(dir()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void RtfFixture::useTemplate(DocumentDescription &description, const std::string &templateText) const
{
    writeFile(QStringLiteral("szablon.rtf"), QByteArray::fromStdString(templateText));
    description.setTemplate(dir(), QStringLiteral("szablon.rtf"));
    description.setOutput(dir(), QStringLiteral("wynik.rtf"));
}

int32_t RtfFixture::make(const DocumentDescription &description) const
{
    // The record points into description's storage, so it is built right before the call and used
    // only while description stays unchanged.
    const TRtfDataRec data = description.record();
    return library_.makeRtfDocument(&data);
}

std::string RtfFixture::generate(DocumentDescription &description, const std::string &templateText) const
{
    useTemplate(description, templateText);
    // EXPECT rather than ASSERT, so the output is still read and compared after a failed run.
    EXPECT_EQ(make(description), kxRtfOk);
    return readFile(QStringLiteral("wynik.rtf")).toStdString();
}

std::string RtfFixture::bookmark(const std::string &name, const std::string &placeholder)
{
    return "{\\*\\bkmkstart " + name + "}" + placeholder + "{\\*\\bkmkend " + name + "}";
}

std::string RtfFixture::between(const std::string &document, const std::string &name)
{
    const std::string start = "{\\*\\bkmkstart " + name + "}";
    const std::string end = "{\\*\\bkmkend " + name + "}";
    const size_t from = document.find(start);
    if (from == std::string::npos)
        return "<no start of " + name + ">";
    const size_t contentFrom = from + start.size();
    // The end is searched only after the start, so an earlier end group of the same name is
    // ignored.
    const size_t to = document.find(end, contentFrom);
    if (to == std::string::npos)
        return "<no end of " + name + ">";
    return document.substr(contentFrom, to - contentFrom);
}

std::string RtfFixture::cp1250(const QString &text) { return platform::text::toCp1250Std(text); }

QString RtfFixture::unicodeText(const std::string &rtf)
{
    QString text;
    size_t at = 0;
    while (at < rtf.size()) {
        if (rtf.compare(at, 2, "\\u") == 0 && at + 2 < rtf.size()
            && (std::isdigit(static_cast<unsigned char>(rtf[at + 2])) || rtf[at + 2] == '-')) {
            size_t end = at + 3;
            while (end < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[end])))
                ++end;
            text += QChar(char16_t(std::stoi(rtf.substr(at + 2, end - at - 2))));
            at = end + (rtf.compare(end, 2, "\\'") == 0 ? 4 : 1); // the fallback
            continue;
        }
        text += QLatin1Char(rtf[at++]);
    }
    return text;
}
