#include "Data.h"

#include "Router.h"

#include <openssl/evp.h>

namespace backendsim {

using Json = Store::Json;

void createSchema(Store& store)
{
    store.exec(R"SQL(
CREATE TABLE IF NOT EXISTS sim_setting(key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE IF NOT EXISTS company(
  profile_id TEXT PRIMARY KEY, name TEXT NOT NULL UNIQUE, product_id INTEGER NOT NULL,
  registerdate TEXT, server_url TEXT,
  version_info TEXT, system_config TEXT, permissions TEXT);
CREATE TABLE IF NOT EXISTS employee(
  profile_id TEXT NOT NULL, etype_id TEXT NOT NULL, fullname TEXT, usercode TEXT, mobile TEXT,
  PRIMARY KEY(profile_id, etype_id));
CREATE TABLE IF NOT EXISTS account(
  profile_id TEXT NOT NULL, user TEXT NOT NULL, etype_id TEXT NOT NULL,
  salt TEXT NOT NULL, password_hash TEXT NOT NULL, mobile TEXT,
  password_expired INTEGER NOT NULL DEFAULT 0, admin INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(profile_id, user));
CREATE TABLE IF NOT EXISTS store(otype_id TEXT PRIMARY KEY, profile_id TEXT NOT NULL, info TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS employee_store(
  profile_id TEXT NOT NULL, etype_id TEXT NOT NULL, otype_id TEXT NOT NULL,
  PRIMARY KEY(profile_id, etype_id, otype_id));
CREATE TABLE IF NOT EXISTS session(
  token_id TEXT PRIMARY KEY, profile_id TEXT NOT NULL, etype_id TEXT NOT NULL,
  expires_at INTEGER NOT NULL, revoked INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS sms_code(mobile TEXT PRIMARY KEY, code TEXT NOT NULL, expires_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS phone_sign(
  sign TEXT PRIMARY KEY, profile_id TEXT NOT NULL, etype_id TEXT NOT NULL, mobile TEXT NOT NULL,
  expires_at INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS login_record(
  id INTEGER PRIMARY KEY AUTOINCREMENT, profile_id TEXT, etype_id TEXT, otype_id TEXT, cashier_id TEXT,
  login_time TEXT, client_type INTEGER, shift_changed INTEGER, logout_time TEXT);
CREATE TABLE IF NOT EXISTS error_log(
  id INTEGER PRIMARY KEY AUTOINCREMENT, profile_id TEXT, etype_id TEXT, body TEXT, received_at TEXT);
)SQL");
}

bool isEmpty(Store& store)
{
    return store.query("SELECT profile_id FROM company LIMIT 1").empty();
}

std::string passwordHash(const std::string& salt, const std::string& password)
{
    const std::string input = salt + password;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(input.data(), input.size(), digest, &len, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

void putAccount(Store& store, const std::string& profileId, const std::string& user, const std::string& etypeId,
                const std::string& password, const std::string& mobile, bool admin)
{
    const std::string salt = randomHex(16);
    store.run("INSERT OR REPLACE INTO account(profile_id, user, etype_id, salt, password_hash, mobile, password_expired, admin) "
              "VALUES(?, ?, ?, ?, ?, ?, 0, ?)",
              {profileId, user, etypeId, salt, passwordHash(salt, password), mobile.empty() ? Json(nullptr) : Json(mobile), admin});
}

namespace {

Json permissionsAllGranted()
{
    static const char* codes[] = {
        "analysiscloudStockCheckRecordcreate", "analysiscloudStockCheckRecorddelete",
        "analysiscloudStockCheckRecordmodify", "analysiscloudStockCheckRecordview",
        "analysiscloudinventoryPositionview", "analysiscloudouterInventorytransOnwayview", "baseinfoptypeadd",
        "membervipadd", "membervipaddTags", "membervipbindRightsCard", "membervipcard", "membervipedit",
        "membervipgiveScore", "memberviprecharge", "membervipview", "recordsheetGoodsTransOrderBillcreate",
        "recordsheetGoodsTransOrderQueryview", "recordsheetGoodsTransQueryview", "recordsheetOtherSaleBillcreate",
        "recordsheetProductCostPriceGroupConfigview", "recordsheetSaleBackBillcreate",
        "recordsheetSaleBackBilldeleteHasBill", "recordsheetSaleBackBillview", "recordsheetSaleBillQueryview",
        "recordsheetSaleBillcreate", "recordsheetSaleBilldeleteHasBill", "recordsheetSaleBillmodifyPrice",
        "recordsheetSaleBillview", "recordsheetSaleChangeBillcreate", "recordsheetTransGoodsBillcreate",
        "recordsheetTransGoodsBillsaveBill", "shopsalecashboxopen", "shopsalehotkeyedit", "shopsaleprintedit",
        "shopsaleprintmodeledit", "shopsaleprintpatchworknote", "shopsalerechargeRecordinvalidate",
        "shopsalerechargeRecordview", "shopsalesalesettingbillDiscount", "shopsalesalesettingeditDetailDiscount",
        "shopsalesalesettingeditDetailPrice", "shopsalesalesettingeditGift",
        "shopsalesalesettingeditOrderPreferential", "shopsalesalesettingeditRetailPrice",
        "shopsalesalesettinggetGraft", "shopsalesalesettingsaveGraft", "shopsalescreenedit", "shopsalesettingedit",
        "shopsaleshiftchangesout", "shopsaleshiftchangesprint", "shopsaleshiftchangessaledetail",
        "shopsaleshiftchangesview", "shopsaletenderManageautoPrint", "shopsaletenderManagecolumnConfig",
        "shopsaletenderManageconfirm", "shopsaletenderManageprint", "shopsaletenderManageview",
        "shopsaletransferOrderconfirm", "shopsaletransferOrdercreate", "shopsaletransferOrderdelete",
        "shopsaletransferOrderprint", "shopsaletransferOrdersend", "shopsaletransferOrderview"};
    Json p = Json::object();
    for (const char* c : codes)
        p[c] = true;
    return p;
}

Json systemConfig()
{
    Json c = Json::object();
    c["sysIndustryEnabledProps"] = true;
    c["sysIndustryEnabledBatch"] = false;
    c["sysIndustryEnabledSerialNumber"] = false;
    c["sysIndustryEnabledStrictSerialNumber"] = false;
    c["sysGlobalEnabledTax"] = false;
    c["sysGlobalEnabledBuyTax"] = false;
    c["sysGlobalEnabledSaleTax"] = false;
    c["sysGlobalEnabledPayment"] = true;
    c["sysGlobalMultipleBarcodeEnabled"] = false;
    c["sysBusinessEnabledMultiStock"] = false;
    c["recordsheetBillEnabledDefaultEtype"] = false;
    c["sysDigitalPrice"] = 2;
    c["sysDigitalTotal"] = 2;
    c["sysDigitalTax"] = 0;
    c["sysDigitalDiscount"] = 2;
    c["sysDigitalQty"] = 2;
    c["sysGlobalDecimalMax"] = 99999999;
    c["recordsheetRetailOrder"] = false;
    c["sysGlobalDuplicateBarcodeEnabled"] = false;
    c["sysBusinessEnabledPtypeSort"] = false;
    c["enabledPtypeBatchSort"] = false;
    c["sysGlobalBatchNoRequired"] = false;
    c["sysGlobalAllowNegative"] = true;
    c["recordsheetBuyEnableNoCostPricePermAllowToEditPrice"] = false;
    c["recordsheetSaleEshopEraseZeroDecimalRule"] = 0;
    c["recordsheetSaleEshopEraseZeroEnable"] = false;
    c["recordsheetSaleEshopEraseZeroRoundingOffRule"] = 0;
    return c;
}

Json versionInfo()
{
    Json v = Json::object();
    v["updateUrl"] = "";
    v["fullVersionAndroid"] = "1|1.0.0|演示版本|";
    v["forceUpdateAndroid"] = false;
    v["minVersion"] = "0.0.1";
    v["apiVersion"] = 500;
    return v;
}

struct Company {
    std::string profileId, name;
    long long productId;
};

void addCompany(Store& s, const Company& c)
{
    s.run("INSERT INTO company(profile_id, name, product_id, registerdate, server_url, version_info, system_config, permissions) "
          "VALUES(?, ?, ?, ?, NULL, ?, ?, ?)",
          {c.profileId, c.name, c.productId, "2024-01-01 09:00:00", versionInfo().dump(), systemConfig().dump(),
           permissionsAllGranted().dump()});
}

void addEmployee(Store& s, const std::string& profileId, const std::string& etypeId, const std::string& name,
                 const std::string& code, const std::string& mobile)
{
    s.run("INSERT INTO employee(profile_id, etype_id, fullname, usercode, mobile) VALUES(?, ?, ?, ?, ?)",
          {profileId, etypeId, name, code, mobile.empty() ? Json(nullptr) : Json(mobile)});
}

Json cashier(const std::string& profileId, const std::string& otypeId, const std::string& id, const std::string& name,
             const std::string& code)
{
    Json c = Json::object();
    c["createTime"] = "2024-01-01 09:00:00";
    c["deleted"] = false;
    c["fullname"] = name;
    c["id"] = id;
    c["modifyTime"] = "2024-01-01 09:00:00";
    c["otypeId"] = otypeId;
    c["profileId"] = profileId;
    c["stoped"] = false;
    c["usercode"] = code;
    return c;
}

Json payway(const std::string& profileId, const std::string& otypeId, const std::string& id, const std::string& paywayId,
            const std::string& name, long long type, const std::string& atypeId, const std::string& atypeName)
{
    Json p = Json::object();
    p["id"] = id;
    p["profileId"] = profileId;
    p["otypeId"] = otypeId;
    p["paywayId"] = paywayId;
    p["paywayName"] = name;
    p["paywayType"] = type;
    p["atypeId"] = atypeId;
    p["atypeFullname"] = atypeName;
    p["payType"] = 0;
    p["product"] = 0;
    p["content"] = nullptr;
    return p;
}

Json storeEtype(const std::string& profileId, const std::string& otypeId, const std::string& rowId,
                const std::string& etypeId, const std::string& name, const std::string& code)
{
    Json e = Json::object();
    e["etypeId"] = etypeId;
    e["etypeName"] = name;
    e["id"] = rowId;
    e["otypeId"] = otypeId;
    e["profileId"] = profileId;
    e["usercode"] = code;
    return e;
}

struct StoreSeed {
    std::string profileId, otypeId, name, code, address, ktypeId, ktypeName, btypeId, btypeName;
    Json cashiers, etypes, payways;
};

void addStore(Store& s, const StoreSeed& st)
{
    Json i = Json::object();
    i["crossCashBill"] = false;
    i["openStoreValuePassword"] = true;
    i["payContent"] = nullptr;
    i["address"] = st.address;
    i["btypeId"] = st.btypeId;
    i["ownerId"] = st.profileId;
    i["btypeName"] = st.btypeName;
    i["businessType"] = 0;
    i["cashiers"] = st.cashiers;
    i["city"] = "杭州市";
    i["province"] = "浙江省";
    i["closeTime"] = "22:00:00";
    i["createTime"] = "2024-01-01 09:00:00";
    i["deleted"] = false;
    i["district"] = "西湖区";
    i["fullname"] = st.name;
    i["ktypeId"] = st.ktypeId;
    i["ktypeName"] = st.ktypeName;
    i["latitude"] = 30.27;
    i["longitude"] = 120.15;
    i["passwordType"] = 0;
    i["memo"] = nullptr;
    i["mobile"] = "057188880000";
    i["mode"] = 0;
    i["modifyTime"] = "2024-01-01 09:00:00";
    i["multiAtypeIds"] = nullptr;
    i["multiAtypeNames"] = nullptr;
    i["multiAtypes"] = nullptr;
    i["ocategory"] = "0";
    i["openTime"] = "08:00:00";
    i["otypeFullname"] = st.name;
    i["otypeId"] = st.otypeId;
    i["profileId"] = st.profileId;
    i["shopOwner"] = "店长";
    i["stoped"] = false;
    i["usercode"] = st.code;
    i["noBarPtypeId"] = nullptr;
    i["storedMoneyAtypeId"] = "800003";
    i["storedMoneyAtypeName"] = "会员储值";
    i["etypeList"] = st.etypes;
    i["paywayList"] = st.payways;
    i["barcodeScaleConfig"] = {{"createTime", "2024-01-01 09:00:00"}, {"outputFormatType", 0}, {"id", st.otypeId + "1"},
                               {"updateTime", "2024-01-01 09:00:00"}, {"otypeId", st.otypeId}, {"profileId", st.profileId},
                               {"markDigit", 2}, {"totalDigit", 2}, {"weightDigit", 3}};
    s.run("INSERT INTO store(otype_id, profile_id, info) VALUES(?, ?, ?)", {st.otypeId, st.profileId, i.dump()});
}

Json payways(const std::string& profileId, const std::string& otypeId, const std::string& prefix)
{
    return Json::array({payway(profileId, otypeId, prefix + "1", "900001", "现金", 0, "800001", "现金"),
                        payway(profileId, otypeId, prefix + "2", "900002", "聚合支付", 2, "800002", "银行存款"),
                        payway(profileId, otypeId, prefix + "3", "900003", "储值", 3, "800003", "会员储值")});
}

} // namespace

void seedDemo(Store& s)
{
    s.exec("BEGIN");
    // The demo company with two stores.
    const std::string a = "100001";
    addCompany(s, {a, "演示超市", 88});
    addEmployee(s, a, "200001", "张三", "E001", "13800138000");
    addEmployee(s, a, "200002", "李四", "E002", "");
    addEmployee(s, a, "200003", "王五", "E003", "");
    putAccount(s, a, "zhangsan", "200001", "demo123", "13800138000", true);
    putAccount(s, a, "lisi", "200002", "demo123", "", false);

    StoreSeed one{a, "300001", "演示超市一店", "S001", "文三路1号", "600001", "一店仓库", "700001", "零售客户"};
    one.cashiers = Json::array({cashier(a, "300001", "400001", "一号收银台", "C01"),
                                cashier(a, "300001", "400002", "二号收银台", "C02")});
    one.etypes = Json::array({storeEtype(a, "300001", "310001", "200001", "张三", "E001"),
                              storeEtype(a, "300001", "310002", "200002", "李四", "E002"),
                              storeEtype(a, "300001", "310003", "200003", "王五", "E003")});
    one.payways = payways(a, "300001", "51");
    addStore(s, one);

    StoreSeed two{a, "300002", "演示超市二店", "S002", "文二路2号", "600002", "二店仓库", "700001", "零售客户"};
    two.cashiers = Json::array({cashier(a, "300002", "400003", "收银台A", "C03")});
    two.etypes = Json::array({storeEtype(a, "300002", "320001", "200001", "张三", "E001")});
    two.payways = payways(a, "300002", "52");
    addStore(s, two);

    for (const auto& [etype, otype] : std::vector<std::pair<std::string, std::string>>{
             {"200001", "300001"}, {"200001", "300002"}, {"200002", "300001"}})
        s.run("INSERT INTO employee_store(profile_id, etype_id, otype_id) VALUES(?, ?, ?)", {a, etype, otype});

    // A second company where the same phone number works: a phone login with
    // this number offers two companies.
    const std::string b = "100002";
    addCompany(s, {b, "演示便利店", 66});
    addEmployee(s, b, "210001", "张三", "B001", "13800138000");
    putAccount(s, b, "zs", "210001", "demo123", "13800138000", false);
    StoreSeed three{b, "310101", "便利店总店", "B01", "天目山路3号", "610001", "总店仓库", "710001", "散客"};
    three.cashiers = Json::array({cashier(b, "310101", "410001", "前台收银", "K01")});
    three.etypes = Json::array({storeEtype(b, "310101", "330001", "210001", "张三", "B001")});
    three.payways = payways(b, "310101", "53");
    addStore(s, three);
    s.run("INSERT INTO employee_store(profile_id, etype_id, otype_id) VALUES(?, ?, ?)", {b, "210001", "310101"});
    s.exec("COMMIT");
}

} // namespace backendsim
