#pragma once

#include <QString>

#include <vector>

namespace kit {

// The application's icons, in the order of its set.
enum class IconNames {
    xitonggengxin,
    a_yijingtijiao_1,
    unfold,
    gouxuan,
    saoma,
    shuaxin,
    jianpan_1,
    duigou_1,
    chuzhi,
    morentouxiang,
    jifendixian,
    duigou,
    touxiang,
    saomiao,
    dayinshezhi,
    manjianzeng,
    tuige,
    zhifubao,
    weixin,
    yinhangka,
    juhe,
    xianjin,
    shanchu_1,
    shanchu_2,
    banjia,
    cuxiaojia,
    tejia,
    manjian,
    qingkong,
    guadan,
    cuxiao,
    shouyingyuan,
    squarecheck,
    guolvxiala,
    linshilogo,
    tuxingyanzhengma,
    yanjing_kai,
    yanjing_guan,
    yanzhengma,
    shoujihao_copy,
    mima,
    gongsiming,
    yonghuming,
    shezhi,
    guan,
    kai_1,
    danxuankuangxuanzhong,
    danxuankuangweixuanzhong,
    rili,
    xiaopiao,
    xiaoshoudingdan,
    shangchuan,
    fupingshezhi,
    tongyongshezhi,
    bunengbianji,
    weixuanzhong,
    xuanzhong,
    square,
    qxr_left_back,
    zengpin,
    huiyuan,
    shanchu,
    caidan,
    youhuiquan,
    xiaoxi,
    sousuo,
    dayinshangdan,
    zhuanshulaoshi,
    lianjie_copy,
    close,
    qxr_search,
    jianpan,
    gengduo,
    zaixiankefu_1,
    squarecheckfill,
    yujing,
    add,
    move,
    // the home menu's pictures
    dakaiqianxiang,
    tuihuo,
    quanjudaodingdan,
    kucunchaxun,
    yaohuoguanli,
    xinzenghuiyuan,
    jifenduihuan,
    huiyuanchongzhi,
    xiaoshoudanjuchaxun,
    xitongpeizhi,
    jinruhoutai,
    dayinpeizhi,
    kuaijiejianshezhi
};

// The widget package's icons, in the order of its set.
enum class ZeltoIconNames {
    roundcheckfill,
    roundcheck,
    yiguoqi,
    square,
    squarecheck,
    jiajianqijian,
    gouxuan,
    shouqi,
    guanbi_1,
    shoudiantong,
    xiazai,
    guanbi,
    jinduwancheng,
    jinduxuanzhong,
    jiantou,
    jindu,
    tianjia,
    xing,
    xiayibu,
    bianjihui,
    yiqueren,
    bianji,
    shanchushangpin,
    pdasaoma,
    saotiaoma,
    xuanshangpin,
    danchucengguanbi,
    jiajianqijia,
    guolvxialashang,
    guolvxiala,
    shaixuan,
    jingshourentouxiang,
    fuxuankuangliang,
    fuxuankuanghui,
    sousuo,
    danxuankuanghui,
    danxuankuangliang,
    qingliangshanchu,
    dingbusousuo,
    dingbutianjia,
    fenleijiantou,
    shanchu,
    zhaoxiangji,
    xianshigengduo,
    dafanhui,
    danweixiala,
    saomiao,
    wenhao
};

namespace icons {

// One path of an icon: its outline, its default fill and, for some paths, a
// fixed opacity written after the fill.
struct IconPath {
    enum OpacityAttribute { Opacity, FillOpacity };
    QString d;
    QString fill;
    QString opacity; // empty: none
    OpacityAttribute opacityAttribute = Opacity;
};

// One icon: 1024 units high, `width` units wide.
struct IconDrawing {
    QString name;
    int width;
    std::vector<IconPath> paths;
};

// Both tables in enumeration order (index = the enumeration's value).
const std::vector<IconDrawing>& applicationIcons();
const std::vector<IconDrawing>& packageIcons();

} // namespace icons

} // namespace kit
