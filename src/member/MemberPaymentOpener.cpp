#include "member/MemberPaymentOpener.h"

namespace member {

MemberPaymentOpener& memberPaymentOpener()
{
    static MemberPaymentOpener opener;
    return opener;
}

} // namespace member
