/*
 * Tests the palette's JSON form, its black variant, the WCAG contrast helpers, the dark colour
 * scheme built from a palette, and the text styles. The reading rows give a document and the
 * palette expected from it. Most expected palettes start from default fields with a lambda
 * changing a few, so each row states only its differences. The rows show that each colour has
 * several keys tried in a fixed order, the first usable one winning, and that unusable values fall
 * through to the defaults. Other tests check the fixed output order, round trips, contrast
 * crossing points and the role mapping of CalyraColors::darkFromPalette.
 */
#include "core/theme/calyra_colors.h"
#include "core/theme/text_styles.h"
#include "core/theme/theme_palette.h"
#include "support/theme_palette_printing.h"

#include <QTest>

#include <cmath>

using namespace calyra;

namespace {

// JSON written with single quotes, which keeps the test tables readable.
QByteArray json(const char *text)
{
    // Every single quote becomes a double quote, so a table cannot hold a literal single quote.
    return QByteArray(text).replace('\'', '"');
}

// Reads the number as 0xAARRGGBB and keeps the alpha, unlike QColor(QRgb), which would make it
// opaque.
QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

// Starts from default Fields, so the result differs from ThemePalette() only in what change sets.
ThemePalette palette(const std::function<void(ThemePalette::Fields &)> &change)
{
    ThemePalette::Fields fields;
    change(fields);
    return ThemePalette(fields);
}

} // namespace

class ThemePaletteTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheFirstUsableKey_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<ThemePalette>("expected");

        QTest::newRow("only gold, six digits")
            << json("{'gold':'#123456'}") << palette([](auto &f) { f.accent = argb(0xFF123456); });
        QTest::newRow("unusable first key is skipped")
            << json("{'gold':'not-hex','accent':'a1b2c3','primary':'#FF000000'}")
            << palette([](auto &f) { f.accent = argb(0xFFA1B2C3); });
        QTest::newRow("earlier key wins over later usable ones")
            << json("{'gold':'#FF111111','accent':'#FF222222','text':'#FF333333','onSurface':'#FF444444'}")
            << palette([](auto &f) {
                   f.accent = argb(0xFF111111);
                   f.text = argb(0xFF333333);
               });
        QTest::newRow("last aliases of every colour")
            << json("{'primary':'#01020304','secondary':'#05060708','onSurface':'#090A0B0C',"
                    "'background':'#0D0E0F10','surface':'#11121314','card':'#15161718'}")
            << ThemePalette({.accent = argb(0x01020304),
                             .secondary = argb(0x05060708),
                             .text = argb(0x090A0B0C),
                             .darkBackground = argb(0x0D0E0F10),
                             .darkSurface = argb(0x11121314),
                             .darkCard = argb(0x15161718),
                             .isAmoled = false});
        QTest::newRow("server keys of the backgrounds")
            << json("{'bg_dark':'#FF000001','darkBackground':'#FF000002','bg_surface':'#FF000003',"
                    "'darkSurface':'#FF000004','bg_card':'#FF000005','darkCard':'#FF000006'}")
            << palette([](auto &f) {
                   f.darkBackground = argb(0xFF000001);
                   f.darkSurface = argb(0xFF000003);
                   f.darkCard = argb(0xFF000005);
               });
        QTest::newRow("theme_colors is the colour source")
            << json("{'accent':'#FF000001','theme_colors':{'secondary':'#FF000002'}}")
            << palette([](auto &f) { f.secondary = argb(0xFF000002); });
        QTest::newRow("theme_colors that is no object is ignored")
            << json("{'accent':'#FF000001','theme_colors':'#FF000002'}")
            << palette([](auto &f) { f.accent = argb(0xFF000001); });
        QTest::newRow("amoled beside theme_colors gives the black variant")
            << json("{'theme_colors':{'accent':'#FF000001','bg_dark':'#FF123456'},'amoled':true}")
            << palette([](auto &f) { f.accent = argb(0xFF000001); }).withAmoled();
        QTest::newRow("isAmoled false does not hide amoled true")
            << json("{'isAmoled':false,'amoled':true}") << ThemePalette().withAmoled();
        QTest::newRow("flag inside theme_colors is not read")
            << json("{'theme_colors':{'bg_dark':'#FF123456','isAmoled':true}}")
            << palette([](auto &f) { f.darkBackground = argb(0xFF123456); });
        // A string "true" and the number 1 are both ignored.
        QTest::newRow("only a JSON true is a flag") << json("{'isAmoled':'true','amoled':1}") << ThemePalette();
        QTest::newRow("number without alpha bits is transparent")
            << json("{'text':16777215}") << palette([](auto &f) { f.text = argb(0x00FFFFFF); });
        QTest::newRow("six-character text is opaque")
            << json("{'text':'FFFFFF'}") << palette([](auto &f) { f.text = argb(0xFFFFFFFF); });
        QTest::newRow("three digits are not expanded")
            << json("{'text':'#FFF'}") << palette([](auto &f) { f.text = argb(0x00000FFF); });
        QTest::newRow("text is trimmed, lower case accepted")
            << json("{'text':'  #80ff00aa \\n'}") << palette([](auto &f) { f.text = argb(0x80FF00AA); });
        QTest::newRow("numbers keep their low 32 bits")
            << json("{'accent':8573157376,'text':-1}") << palette([](auto &f) {
                   f.accent = argb(0xFF000000);
                   f.text = argb(0xFFFFFFFF);
               });
        QTest::newRow("unusable values fall through to defaults")
            << json("{'gold':1.5,'accent':true,'primary':null,'secondary':{},'text':[],"
                    "'onSurface':'','bg_dark':'#','darkBackground':'  ','background':'#12 34 56',"
                    "'bg_surface':'0x123456','surface':'+123456','card':'#GGGGGG'}")
            << ThemePalette();
        // A top-level array is not read, even when its element would be a valid document.
        QTest::newRow("a list is no document") << json("[{'gold':'#123456'}]") << ThemePalette();
    }

    void readsTheFirstUsableKey()
    {
        QFETCH(QByteArray, document);
        QFETCH(ThemePalette, expected);
        QCOMPARE(ThemePalette::fromJson(JsonValue::parse(document)), expected);
    }

    void writesUpperCaseArgbInFixedKeyOrder()
    {
        // Output always has these seven keys in this order, each colour as # plus eight upper-case
        // digits with alpha first.
        QCOMPARE(ThemePalette().toJsonBytes(),
                 json("{'accent':'#FFA78BFA','secondary':'#FF67D7F0','text':'#FFF4F2FF',"
                      "'darkBackground':'#FF07101E','darkSurface':'#FF0D1727','darkCard':'#FF152033',"
                      "'isAmoled':false}"));
        // Leading zeros and a zero alpha are written out, which keeps the round trip exact.
        QCOMPARE(paletteColorText(argb(0x00000FFF)), QStringLiteral("#00000FFF"));
        QCOMPARE(ThemePalette().withAmoled().toJson().value(QStringLiteral("isAmoled")).toBool(), true);
    }

    void writingAndReadingBackKeepsThePalette_data()
    {
        QTest::addColumn<ThemePalette>("palette");
        QTest::newRow("default") << ThemePalette();
        QTest::newRow("black variant") << ThemePalette().withAmoled();
        QTest::newRow("translucent colours") << ThemePalette({.accent = argb(0x00000FFF),
                                                              .secondary = argb(0x80ABCDEF),
                                                              .text = argb(0x00FFFFFF),
                                                              .darkBackground = argb(0x01020304),
                                                              .darkSurface = argb(0xFE0A0B0C),
                                                              .darkCard = argb(0x7F7F7F7F),
                                                              .isAmoled = false});
    }

    void writingAndReadingBackKeepsThePalette()
    {
        QFETCH(ThemePalette, palette);
        QCOMPARE(ThemePalette::fromJson(JsonValue::parse(palette.toJsonBytes())), palette);
        // withAmoled applied twice gives the same palette as once.
        QCOMPARE(palette.withAmoled().withAmoled(), palette.withAmoled());
    }

    void blackVariantKeepsTheAccents()
    {
        const ThemePalette custom = palette([](auto &f) {
            f.accent = argb(0xFF010101);
            f.secondary = argb(0xFF020202);
            f.text = argb(0xFF030303);
        });
        // withAmoled replaces only the three backgrounds and sets the flag.
        const ThemePalette black = custom.withAmoled();
        QCOMPARE(black.accent(), custom.accent());
        QCOMPARE(black.secondary(), custom.secondary());
        QCOMPARE(black.text(), custom.text());
        QCOMPARE(black.darkBackground(), argb(0xFF000000));
        QCOMPARE(black.darkSurface(), argb(0xFF0A0A0A));
        QCOMPARE(black.darkCard(), argb(0xFF111111));
        QVERIFY(black.isAmoled());
        // Equality compares the backgrounds and the flag too, not only the accents.
        QVERIFY(black != custom);
    }

    void bestContrastOnPicksTheMoreReadable_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("expected");
        const QColor black = argb(0xFF000000);
        const QColor white = argb(0xFFFFFFFF);
        // Black wins when its contrast ratio with the background is at least that of white.
        QTest::newRow("default accent, L 0.336") << argb(0xFFA78BFA) << black;
        QTest::newRow("violet, L 0.134") << argb(0xFF7C3AED) << white;
        QTest::newRow("white") << white << black;
        QTest::newRow("black") << black << white;
        // The greys on either side of the crossing at L ≈ 0.1791.
        QTest::newRow("grey 0x75, L 0.1779") << argb(0xFF757575) << white;
        QTest::newRow("grey 0x76, L 0.1812") << argb(0xFF767676) << black;
        // Only RGB is used: transparent white still gets black.
        QTest::newRow("alpha is ignored") << argb(0x00FFFFFF) << black;
    }

    void bestContrastOnPicksTheMoreReadable()
    {
        QFETCH(QColor, background);
        QFETCH(QColor, expected);
        QCOMPARE(bestContrastOn(background), expected);
    }

    void relativeLuminanceFollowsWcag()
    {
        // WCAG weighs the linearised channels 0.2126 R + 0.7152 G + 0.0722 B; above the limit a
        // channel is ((c + 0.055) / 1.055)^2.4.
        QVERIFY(std::abs(relativeLuminance(argb(0xFFA78BFA)) - 0.3358) < 1e-4);
        QVERIFY(std::abs(relativeLuminance(argb(0xFF7C3AED)) - 0.1343) < 1e-4);
        // 10/255 is under the 0.03928 limit of the linear segment.
        QVERIFY(std::abs(relativeLuminance(argb(0xFF0A0A0A)) - (10 / 255.0) / 12.92) < 1e-12);
        QCOMPARE(relativeLuminance(argb(0xFFFFFFFF)), 1.0);
    }

    void aTieGivesBlack()
    {
        const double crossing = std::sqrt(0.0525) - 0.05; // (L + 0.05) / 0.05 == 1.05 / (L + 0.05)
        // At the exact crossing both ratios are equal and black is chosen; 1e-9 either side
        // decides the other way.
        QCOMPARE(bestContrastOnLuminance(crossing), argb(0xFF000000));
        QCOMPARE(bestContrastOnLuminance(crossing - 1e-9), argb(0xFFFFFFFF));
        QCOMPARE(bestContrastOnLuminance(crossing + 1e-9), argb(0xFF000000));
    }

    void darkSchemeTakesItsRolesFromThePalette()
    {
        const ThemePalette p({.accent = argb(0xFF7C3AED),
                              .secondary = argb(0xFF010203),
                              .text = argb(0xFF040506),
                              .darkBackground = argb(0xFF070809),
                              .darkSurface = argb(0xFF0A0B0C),
                              .darkCard = argb(0xFF0D0E0F),
                              .isAmoled = false});
        // primary, secondary and surface come from the palette, onSurface from text,
        // surfaceContainer from darkSurface and both higher containers from darkCard; background
        // does not take darkBackground.
        const ColorScheme expected{
            .dark = true,
            .primary = argb(0xFF7C3AED),
            .onPrimary = argb(0xFFFFFFFF),
            .secondary = argb(0xFF010203),
            .onSecondary = argb(0xFF000000),
            .error = argb(0xFFCF6679),
            .onError = argb(0xFF000000),
            .surface = argb(0xFF0A0B0C),
            .onSurface = argb(0xFF040506),
            .background = argb(0xFF121212),
            .onBackground = argb(0xFFFFFFFF),
            .surfaceContainer = argb(0xFF0A0B0C),
            .surfaceContainerHigh = argb(0xFF0D0E0F),
            .surfaceContainerHighest = argb(0xFF0D0E0F),
        };
        QVERIFY(CalyraColors::darkFromPalette(p) == expected);

        const ColorScheme black = CalyraColors::darkFromPalette(ThemePalette().withAmoled());
        QCOMPARE(black.primary, argb(0xFFA78BFA));
        // The default accent has L 0.336, above the crossing, so onPrimary is black here but white
        // for the 0.134 violet above.
        QCOMPARE(black.onPrimary, argb(0xFF000000));
        // These two are the black variant's darkSurface and darkCard.
        QCOMPARE(black.surface, argb(0xFF0A0A0A));
        QCOMPARE(black.surfaceContainerHighest, argb(0xFF111111));
    }

    void textStylesOfTheThemes_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("weight");
        QTest::addColumn<QRgb>("onLight");
        QTest::newRow("display small") << int(TextRole::DisplaySmall) << 36.0 << 800 << QRgb(0xDD000000);
        QTest::newRow("headline medium") << int(TextRole::HeadlineMedium) << 28.0 << 800 << QRgb(0xDD000000);
        QTest::newRow("headline small") << int(TextRole::HeadlineSmall) << 20.0 << 700 << QRgb(0xDD000000);
        QTest::newRow("title large") << int(TextRole::TitleLarge) << 18.0 << 600 << QRgb(0xDD000000);
        QTest::newRow("title medium") << int(TextRole::TitleMedium) << 16.0 << 500 << QRgb(0xDD000000);
        // Dimmed roles replace the colour's own alpha, as the light theme's black 87 % shows.
        QTest::newRow("body medium") << int(TextRole::BodyMedium) << 14.0 << 400 << QRgb(0xD9000000);
        QTest::newRow("body small") << int(TextRole::BodySmall) << 12.0 << 400 << QRgb(0x99000000);
    }

    void textStylesOfTheThemes()
    {
        QFETCH(int, role);
        QFETCH(double, size);
        QFETCH(int, weight);
        QFETCH(QRgb, onLight);
        // textStyle returns a reference; the role stored in the style must match the one asked
        // for.
        const TextStyle &style = textStyle(TextRole(role));
        QCOMPARE(int(style.role), role);
        QCOMPARE(style.size, size);
        QCOMPARE(style.weight, weight);
        QCOMPARE(style.colorOn(argb(lightThemeTextColor)).rgba(), onLight);
    }
};

CALYRA_TEST_GUILESS_MAIN(ThemePaletteTest)
#include "tst_theme_palette.moc"
