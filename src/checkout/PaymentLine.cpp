#include "checkout/PaymentLine.h"
