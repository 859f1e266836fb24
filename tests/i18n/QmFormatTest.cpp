/*
 * Checks the placeholder formatting: the results for templates that fit their arguments, and the
 * message of the EQmError raised by those that do not. The error messages are themselves templates
 * that a language file can translate, so the last test installs a TLanguageManager as the global
 * LanguageManager and feeds it translations that do or do not fit. The first two tests set no
 * manager and see the built-in messages.
 */
#include "i18n/QmFormat.h"

#include "i18n/LngMgr.h"
#include "i18n/QmError.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace {

// A precision on %d is a minimum number of digits without the sign: -5 with %.2d gives -05, and
// 1000 with %.3d stays whole. On %s it is a maximum, so "abcdef" becomes "abc". A negative int
// under %x or %u is read as 32 bits, hence FFFFFFFF and 4294967295. An index also moves the
// position for what follows: after %0:s a plain %s takes argument 1, which gives "b a b". Surplus
// arguments are ignored.
TEST(QmFormatTest, FormatsThePlaceholdersOfTheProgram)
{
    const struct {
        const char* Format;
        QVariantList Args;
        QString Expected;
    } cases[] = {
        { "Volume : %d", { 50 }, QStringLiteral("Volume : 50") },
        { " PlayList (%d files) ", { 3 }, QStringLiteral(" PlayList (3 files) ") },
        { "Can't open file \"%s\"!", { QStringLiteral("/a b.ifo") },
            QStringLiteral("Can't open file \"/a b.ifo\"!") },
        { "%.2d:%.2d:%.2d", { 1, 2, 33 }, QStringLiteral("01:02:33") },
        { "GRF%.3d", { 7 }, QStringLiteral("GRF007") },
        { "GRF%.3d", { 1000 }, QStringLiteral("GRF1000") },
        { "%.2d", { -5 }, QStringLiteral("-05") },
        { "[%5d|%-5d]", { 42, 42 }, QStringLiteral("[   42|42   ]") },
        { "%x %x", { 255, -1 }, QStringLiteral("FF FFFFFFFF") },
        { "%u", { -1 }, QStringLiteral("4294967295") },
        { "%d", { Q_INT64_C(1099511627776) }, QStringLiteral("1099511627776") },
        { "%d", { 4000000000u }, QStringLiteral("4000000000") },
        { "%.3s|%6s", { QStringLiteral("abcdef"), QStringLiteral("ab") },
            QStringLiteral("abc|    ab") },
        { "%1:s %0:s %s", { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") },
            QStringLiteral("b a b") },
        { "100%% of %d", { 5, 6 }, QStringLiteral("100% of 5") },
        { "no placeholders", {}, QStringLiteral("no placeholders") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QmFormat(QString::fromUtf8(c.Format), c.Args), c.Expected) << c.Format;
}

// Types are not converted: the text "50" does not fit %d, nor the number 5 %s. Too few arguments,
// or an index past the end, give the other message. A percent sign at the end, an unknown letter,
// a precision without digits and a huge width count as invalid. Both messages quote the whole
// template, not just the bad placeholder.
TEST(QmFormatTest, ATemplateThatDoesNotFitItsArgumentsRaisesAClearError)
{
    const struct {
        const char* Format;
        QVariantList Args;
        const char* Message;
    } cases[] = {
        { "Volume : %d", { QStringLiteral("50") },
            "Format 'Volume : %d' invalid or incompatible with argument" },
        { "File %s", { 5 }, "Format 'File %s' invalid or incompatible with argument" },
        { "%d of %d", { 1 }, "No argument for format '%d of %d'" },
        { "%s", {}, "No argument for format '%s'" },
        { "%5:s", { QStringLiteral("a") }, "No argument for format '%5:s'" },
        { "50%", { 1 }, "Format '50%' invalid or incompatible with argument" },
        { "%f", { 1.5 }, "Format '%f' invalid or incompatible with argument" },
        { "%n", { 1 }, "Format '%n' invalid or incompatible with argument" },
        { "%.d", { 1 }, "Format '%.d' invalid or incompatible with argument" },
        { "%99999999d", { 1 }, "Format '%99999999d' invalid or incompatible with argument" },
    };
    for (const auto& c : cases) {
        try {
            QmFormat(QString::fromUtf8(c.Format), c.Args);
            // Reached only when nothing was thrown; without it such a case would pass unnoticed.
            ADD_FAILURE() << "no error for " << c.Format;
        } catch (const EQmError& e) {
            EXPECT_EQ(e.Message, QString::fromUtf8(c.Message));
        }
    }
}

// The texts of the errors come from the language file too; one that does not fit its own
// argument must not turn the error into another error (it once recursed until the stack ran out).
TEST(QmFormatTest, AFormatErrorTranslatedBadlyFallsBackToTheBuiltInText)
{
    // Each format fails against the single text argument used below: %d, %x and %f do not accept
    // it, and "%s %s" needs a second one. The message template then gets one argument, the failed
    // format. "%s und %s" asks for two, so the built-in text is used; the last two translations
    // fit and are kept.
    const struct {
        const char* Translation;
        const char* Format;
        const char* Message;
    } cases[] = {
        { "SInvalidFormat=Format %d falsch", "%d",
            "Format '%d' invalid or incompatible with argument" },
        { "SInvalidFormat=%s %s", "%f", "Format '%f' invalid or incompatible with argument" },
        { "SInvalidFormat=%", "%x", "Format '%x' invalid or incompatible with argument" },
        { "SArgumentMissing=%s und %s", "%s %s", "No argument for format '%s %s'" },
        { "SArgumentMissing=%d", "%s %s", "No argument for format '%s %s'" },
        { "SInvalidFormat=Format \"%s\" falsch", "%d", "Format \"%d\" falsch" },
        { "SArgumentMissing=Kein Argument: %s", "%s %s", "Kein Argument: %s %s" },
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("Test.lng"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("[Strings]\n") + c.Translation + '\n');
        file.close();
        const auto manager = std::make_unique<TLanguageManager>(path);
        // QmFormat takes no manager, so the translated messages reach it through this global.
        LanguageManager = manager.get();
        try {
            QmFormat(QString::fromUtf8(c.Format), { QStringLiteral("text") });
            ADD_FAILURE() << "no error for " << c.Format;
        } catch (const EQmError& e) {
            EXPECT_EQ(e.Message, QString::fromUtf8(c.Message)) << c.Translation;
        }
        // The manager is destroyed at the end of this pass of the loop, so the global must let go
        // of it first.
        LanguageManager = nullptr;
    }
}

} // namespace
