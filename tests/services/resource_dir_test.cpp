// Where languages/ and images/ are looked for, from the folder of the executable.
#include "services/utils/resource_dir.h"
#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each case builds a folder tree under a temporary root, then looks up the resource folder from
// the given executable folder.
struct LookupCase {
    const char *name;
    const char *folders[2];                      // made below the root before the lookup; null: none
    const char *exeDir;                          // relative to the root
    const char *expected;                        // relative to the root
};

// clang-format off
const LookupCase Cases[] = {
    {"BuildTree",              {"build/bin/languages", "build/bin/images"},           "build/bin",            "build/bin"},
    {"InstalledInPrefix",      {"usr/bin", "usr/share/orvel-i2c-zorbit/languages"},   "usr/bin",              "usr/share/orvel-i2c-zorbit"},
    {"TrailingSlash",          {"usr/bin", "usr/share/orvel-i2c-zorbit/languages"},   "usr/bin/",             "usr/share/orvel-i2c-zorbit"},
    {"BesideWinsOverShare",    {"usr/bin/languages", "usr/share/orvel-i2c-zorbit"},   "usr/bin",              "usr/bin"},
    {"OlderInstallLayout",     {"opt/lib/orvel-i2c-zorbit/languages"},                "opt/lib/orvel-i2c-zorbit", "opt/lib/orvel-i2c-zorbit"},
    {"NothingFoundStaysBeside",{"usr/bin"},                                            "usr/bin",              "usr/bin"},
    {"OnlyABinFolderHasAPrefix",{"usr/tools", "usr/share/orvel-i2c-zorbit/languages"}, "usr/tools",            "usr/tools"},
    {"ShareOfAnotherProgram",  {"usr/bin", "usr/share/other-program/languages"},       "usr/bin",              "usr/bin"},
};
// clang-format on

class ResourceDir : public ::testing::TestWithParam<LookupCase>
{
};

} // namespace

TEST_P(ResourceDir, FolderOfTheExecutableLeadsToTheResources)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Cases that list only one folder leave the second entry null, so it is skipped.
    for (const char *folder : GetParam().folders) {
        if (folder) {
            ASSERT_TRUE(QDir(root.path()).mkpath(QLatin1String(folder))) << folder;
        }
    }
    // The path is joined as a plain string, so the TrailingSlash case passes its trailing slash on
    // to the lookup.
    const QString exeDir = root.path() + u'/' + QLatin1String(GetParam().exeDir);
    // cleanPath strips the trailing slash and duplicate separators, so the result is compared as a
    // normalised path.
    EXPECT_EQ(resource_dir::for_executable(exeDir), QDir::cleanPath(root.filePath(QLatin1String(GetParam().expected))));
}

// Each case's name field becomes its test name, so every name must be unique.
INSTANTIATE_TEST_SUITE_P(Layouts, ResourceDir, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<LookupCase> &info) { return std::string(info.param.name); });

// A file named like the folder is not a language folder.
TEST(ResourceDirFile, AFileCalledLanguagesDoesNotCount)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("usr/bin")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("usr/share/orvel-i2c-zorbit/languages")));
    // An empty regular file in usr/bin takes the name languages, so a folder check beside the
    // executable would fail on it.
    QFile file(root.filePath(QStringLiteral("usr/bin/languages")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The lookup skips the file and falls through to the share folder under the prefix.
    EXPECT_EQ(resource_dir::for_executable(root.filePath(QStringLiteral("usr/bin"))),
              root.filePath(QStringLiteral("usr/share/orvel-i2c-zorbit")));
}
