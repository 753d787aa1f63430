// The offline login reads what the profile databases keep, not what the
// preference file says: with the preferences lost (no saved login user),
// every company's file in the folder is looked through; with a saved user,
// its profile's file only.
#include "BoundedWait.h"
#include "LoginSimFixture.h"

#include "localdb/DatabaseHelper.h"
#include "localdb/LoginUserDBManager.h"
#include "settings/SpTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

struct Account {
    const char* profile;
    const char* company;
    const char* user;
    const char* pwd;
};
const Account kDemo{"100001", "演示超市", "zhangsan", "demo123"};
const Account kSecond{"100002", "第二超市", "lisi", "second9"};

class OfflineLoginAcrossProfilesTest : public logintest::SimTest {
protected:
    // The copy an account login of this account left in its profile's file.
    void keepCopy(const Account& a)
    {
        settings::LoginUserModel m;
        m.profileId = QString::fromUtf8(a.profile);
        m.company = QString::fromUtf8(a.company);
        m.user = QString::fromUtf8(a.user);
        const QString path = localdb::DatabaseHelper::databaseFilePath(m.profileId.value());
        const auto kept = testsupport::waitFor(localdb::LoginUserDBManager::insertLoginUser(
            path, *m.company, m, QString::fromUtf8(a.pwd), *m.user, 1000));
        ASSERT_TRUE(kept.ok()) << kept.error().message.toStdString();
    }
    // A file beside them that is no profile's own database.
    static void putFile(const QString& name, const QByteArray& bytes)
    {
        const QString folder = QFileInfo(localdb::DatabaseHelper::filePath(QStringLiteral("100001"))).absolutePath();
        QFile f(QDir(folder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The profile of the one user the offline login lets in; empty for none.
    QString loggedInProfile(const Account& a, const char* pwd)
    {
        localdb::DatabaseHelper::instance().close();
        const auto found = testsupport::waitFor(offline.offlineLogin(QString::fromUtf8(a.company), QString::fromUtf8(pwd),
                                                               QString::fromUtf8(a.user)));
        if (!found.ok() || found->empty())
            return QString();
        EXPECT_EQ(found->size(), 1u);
        return found->front().profileId.value_or(QStringLiteral("?"));
    }
};

TEST_F(OfflineLoginAcrossProfilesTest, WithoutASavedUserEveryCompanysFileIsLookedThrough)
{
    keepCopy(kDemo);
    keepCopy(kSecond);
    ASSERT_FALSE(HasFatalFailure());
    // A goods generation, a file kept aside after a damage, and a company's
    // file damaged: none hides the others.
    putFile(QStringLiteral(" BrelmontPondix_100001_goods_1765900000000.db"), QByteArray(4096, '\0'));
    putFile(QStringLiteral(" BrelmontPondix_100001_damaged_20261216235959.db"), QByteArray(4096, 'x'));
    putFile(QStringLiteral(" BrelmontPondix_100003.db"), QByteArray(8192, 'y'));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(localdb::DatabaseHelper::profileIdsOnDisk(),
              (QStringList{QStringLiteral("100001"), QStringLiteral("100002"), QStringLiteral("100003")}));
    ASSERT_TRUE(settings::SpTool::getLoginUser().isEmpty());

    const struct {
        const char* name;
        Account account;
        const char* pwd;
        const char* profile; // "" for nobody
    } cases[] = {
        {"the first company", kDemo, "demo123", "100001"},
        {"the second company", kSecond, "second9", "100002"},
        {"a wrong password", kDemo, "second9", ""},
        {"another company's password", kSecond, "demo123", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loggedInProfile(c.account, c.pwd), QString::fromUtf8(c.profile));
    }
}

TEST_F(OfflineLoginAcrossProfilesTest, WithASavedUserOnlyItsCompanysFileCounts)
{
    keepCopy(kDemo);
    keepCopy(kSecond);
    ASSERT_FALSE(HasFatalFailure());
    loginAs("100001");
    EXPECT_EQ(loggedInProfile(kDemo, "demo123"), QStringLiteral("100001"));
    EXPECT_EQ(loggedInProfile(kSecond, "second9"), QString());
}

} // namespace
