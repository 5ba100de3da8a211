// The financial catalogue: 56 entries in their fixed order, the eighth of
// the registry's eleven catalogues.
//
// The order is part of the registry's contract (the formulas catalogue lists
// the entries in it). Cash flows, dates of dated flows and rate schedules are
// taken whole; every other argument is lifted over arrays. EUROCONVERT
// belongs to the AddIn category; no entry is volatile.
#include <vector>

#include "sheet/functions/detail/fin_impl.h"
#include "sheet/functions/detail/catalogue_names.h"
#include "sheet/functions/registry.h"

namespace tavix {

namespace {

using namespace tavix::catalogue;
using namespace tavix::fin;

// Declares the financial worksheet functions to the registry as one constant table and hands out
// copies of it. Each row ties a function name to its help texts, argument limits, implementation,
// category and volatility. The mark arrays say, position by position, how an argument that is an
// array is treated: 1 lifts the function over its elements, 0 passes it whole. NPV accepts more
// arguments than it has marks, so its closing 0 has to stand for all further values as well. The
// arrays live at namespace scope, so they last as long as the program.
constexpr uint8_t kMarksNpv[] = {1, 0};
// Values and dates both stay whole because collect_dated_flows pairs them by position and answers
// #NUM! when their sizes differ. Only the rate is lifted: an array of three rates gives three
// present values, each over the same complete set of flows.
constexpr uint8_t kMarksXnpv[] = {1, 0, 0};
// The flows must arrive whole, since fn_irr demands at least one positive and one negative value
// among them. A single lifted element could never satisfy that, and every result would be #NUM!.
// The guess is lifted, so an array of guesses starts one search for each element.
constexpr uint8_t kMarksIrr[] = {0, 1};
// The flows come first here and the lifted argument, the guess, comes last, whereas XNPV has its
// rate in front. The two arrays are therefore mirror images and cannot be shared. Both leading
// arguments stay whole for the pairing by position and for the test that the values hold both
// signs.
constexpr uint8_t kMarksXirr[] = {0, 0, 1};
// fn_mirr takes its exponents from each value's position and from the number of values, and
// answers #DIV/0! for fewer than two. Lifting the first argument would leave one value per call
// and always end in that error. The finance and reinvestment rates are plain numbers and can be
// lifted.
constexpr uint8_t kMarksMirr[] = {0, 1, 1};
// Same marks as for NPV, but here they cover the arguments exactly, as FVSCHEDULE takes two and no
// more. The schedule stays whole because its rates compound one after another: 100 through 0.1 and
// 0.1 becomes 121, where lifting would give two separate results of 110.
constexpr uint8_t kMarksFvSchedule[] = {1, 0};

// Used by every row but EUROCONVERT, which names the AddIn category itself.
constexpr auto kFin = FunctionCategory::Financial;

// The fields are positional. The two numbers are the fewest and the most arguments accepted and
// must agree with the brackets in the signature: RATE has three required and three optional
// arguments, hence 3 and 6. Implementations rely on the lower limit: fn_xnpv reads args[1] and
// args[2] without looking at the size, so its minimum must stay 3. Marks follow the same argument
// order, so adding or moving an argument means changing signature, limits, marks and the indices
// in the implementation together. The closing false says the function is not volatile. Add or move
// rows only together with whatever depends on their order.
constexpr FunctionSpec kEntries[] = {
    {"PMT", S, "PMT(rate, nper, pv, [fv], [type])",
     "Periodic payment for a loan or annuity with constant payments and rate.", 3, 5, fn_pmt, kFin,
     false},
    {"IPMT", S, "IPMT(rate, per, nper, pv, [fv], [type])",
     "Interest part of the payment of one period of a loan or annuity.", 4, 6, fn_ipmt, kFin,
     false},
    {"PPMT", S, "PPMT(rate, per, nper, pv, [fv], [type])",
     "Principal part of the payment of one period of a loan or annuity.", 4, 6, fn_ppmt, kFin,
     false},
    {"PV", S, "PV(rate, nper, pmt, [fv], [type])",
     "Present value of a series of constant payments.", 3, 5, fn_pv, kFin, false},
    {"FV", S, "FV(rate, nper, pmt, [pv], [type])",
     "Future value of an investment with constant payments and rate.", 3, 5, fn_fv, kFin, false},
    {"NPER", S, "NPER(rate, pmt, pv, [fv], [type])",
     "Number of periods of an investment with constant payments and rate.", 3, 5, fn_nper, kFin,
     false},
    {"RATE", S, "RATE(nper, pmt, pv, [fv], [type], [guess])",
     "Interest rate per period of an annuity, found iteratively.", 3, 6, fn_rate, kFin, false},
    {"CUMIPMT", S, "CUMIPMT(rate, nper, pv, start_period, end_period, type)",
     "Interest paid on a loan between two periods.", 6, 6, fn_cumipmt, kFin, false},
    {"CUMPRINC", S, "CUMPRINC(rate, nper, pv, start_period, end_period, type)",
     "Principal repaid on a loan between two periods.", 6, 6, fn_cumprinc, kFin, false},
    {"NPV", kMarksNpv, "NPV(rate, value1, [value2], ...)",
     "Net present value of periodic cash flows at a discount rate.", 2, kAny, fn_npv, kFin, false},
    {"XNPV", kMarksXnpv, "XNPV(rate, values, dates)",
     "Net present value of cash flows on given dates.", 3, 3, fn_xnpv, kFin, false},
    {"IRR", kMarksIrr, "IRR(values, [guess])",
     "Internal rate of return of periodic cash flows.", 1, 2, fn_irr, kFin, false},
    {"XIRR", kMarksXirr, "XIRR(values, dates, [guess])",
     "Internal rate of return of cash flows on given dates.", 2, 3, fn_xirr, kFin, false},
    {"MIRR", kMarksMirr, "MIRR(values, finance_rate, reinvest_rate)",
     "Modified internal rate of return with separate finance and reinvestment rates.", 3, 3,
     fn_mirr, kFin, false},
    {"FVSCHEDULE", kMarksFvSchedule, "FVSCHEDULE(principal, schedule)",
     "Future value of a principal compounded through a list of rates.", 2, 2, fn_fvschedule, kFin,
     false},
    {"EFFECT", S, "EFFECT(nominal_rate, npery)",
     "Effective annual rate from a nominal rate and compounding periods per year.", 2, 2,
     fn_effect, kFin, false},
    {"NOMINAL", S, "NOMINAL(effect_rate, npery)",
     "Nominal annual rate from an effective rate and compounding periods per year.", 2, 2,
     fn_nominal, kFin, false},
    {"ISPMT", S, "ISPMT(rate, per, nper, pv)",
     "Interest of one period of a loan repaid in even principal amounts.", 4, 4, fn_ispmt, kFin,
     false},
    {"PDURATION", S, "PDURATION(rate, pv, fv)",
     "Number of periods for an investment to grow to a given value.", 3, 3, fn_pduration, kFin,
     false},
    {"RRI", S, "RRI(nper, pv, fv)", "Equivalent growth rate per period of an investment.", 3, 3,
     fn_rri, kFin, false},
    {"DOLLARDE", S, "DOLLARDE(fractional_dollar, fraction)",
     "Converts a price in fractional notation to a decimal price.", 2, 2, fn_dollarde, kFin,
     false},
    {"DOLLARFR", S, "DOLLARFR(decimal_dollar, fraction)",
     "Converts a decimal price to fractional notation.", 2, 2, fn_dollarfr, kFin, false},
    {"SLN", S, "SLN(cost, salvage, life)", "Straight-line depreciation for one period.", 3, 3,
     fn_sln, kFin, false},
    {"SYD", S, "SYD(cost, salvage, life, per)",
     "Sum-of-years'-digits depreciation for one period.", 4, 4, fn_syd, kFin, false},
    {"DB", S, "DB(cost, salvage, life, period, [month])",
     "Fixed-declining-balance depreciation for one period.", 4, 5, fn_db, kFin, false},
    {"DDB", S, "DDB(cost, salvage, life, period, [factor])",
     "Declining-balance depreciation for one period at a chosen factor.", 4, 5, fn_ddb, kFin,
     false},
    {"VDB", S, "VDB(cost, salvage, life, start_period, end_period, [factor], [no_switch])",
     "Declining-balance depreciation over any span of periods, switching to straight line.", 5, 7,
     fn_vdb, kFin, false},
    {"AMORLINC", S,
     "AMORLINC(cost, date_purchased, first_period, salvage, period, rate, [basis])",
     "French linear depreciation with a prorated first period.", 6, 7, fn_amorlinc, kFin, false},
    {"AMORDEGRC", S,
     "AMORDEGRC(cost, date_purchased, first_period, salvage, period, rate, [basis])",
     "French degressive depreciation with a life-based coefficient.", 6, 7, fn_amordegrc, kFin,
     false},
    {"ACCRINT", S,
     "ACCRINT(issue, first_interest, settlement, rate, par, frequency, [basis], [calc_method])",
     "Accrued interest of a security paying periodic interest.", 6, 8, fn_accrint, kFin, false},
    {"ACCRINTM", S, "ACCRINTM(issue, settlement, rate, [par], [basis])",
     "Accrued interest of a security paying interest at maturity.", 3, 5, fn_accrintm, kFin,
     false},
    {"COUPDAYBS", S, "COUPDAYBS(settlement, maturity, frequency, [basis])",
     "Days from the start of the coupon period to settlement.", 3, 4, fn_coupdaybs, kFin, false},
    {"COUPDAYS", S, "COUPDAYS(settlement, maturity, frequency, [basis])",
     "Days in the coupon period that contains settlement.", 3, 4, fn_coupdays, kFin, false},
    {"COUPDAYSNC", S, "COUPDAYSNC(settlement, maturity, frequency, [basis])",
     "Days from settlement to the next coupon date.", 3, 4, fn_coupdaysnc, kFin, false},
    {"COUPNCD", S, "COUPNCD(settlement, maturity, frequency, [basis])",
     "Next coupon date after settlement.", 3, 4, fn_coupncd, kFin, false},
    {"COUPPCD", S, "COUPPCD(settlement, maturity, frequency, [basis])",
     "Previous coupon date on or before settlement.", 3, 4, fn_couppcd, kFin, false},
    {"COUPNUM", S, "COUPNUM(settlement, maturity, frequency, [basis])",
     "Number of coupons payable between settlement and maturity.", 3, 4, fn_coupnum, kFin, false},
    {"DISC", S, "DISC(settlement, maturity, pr, redemption, [basis])",
     "Discount rate of a security.", 4, 5, fn_disc, kFin, false},
    {"PRICEDISC", S, "PRICEDISC(settlement, maturity, discount, redemption, [basis])",
     "Price per 100 face value of a discounted security.", 4, 5, fn_pricedisc, kFin, false},
    {"YIELDDISC", S, "YIELDDISC(settlement, maturity, pr, redemption, [basis])",
     "Annual yield of a discounted security.", 4, 5, fn_yielddisc, kFin, false},
    {"INTRATE", S, "INTRATE(settlement, maturity, investment, redemption, [basis])",
     "Interest rate of a fully invested security.", 4, 5, fn_intrate, kFin, false},
    {"RECEIVED", S, "RECEIVED(settlement, maturity, investment, discount, [basis])",
     "Amount received at maturity for a fully invested security.", 4, 5, fn_received, kFin,
     false},
    {"TBILLPRICE", S, "TBILLPRICE(settlement, maturity, discount)",
     "Price per 100 face value of a Treasury bill.", 3, 3, fn_tbillprice, kFin, false},
    {"TBILLYIELD", S, "TBILLYIELD(settlement, maturity, pr)", "Yield of a Treasury bill.", 3, 3,
     fn_tbillyield, kFin, false},
    {"TBILLEQ", S, "TBILLEQ(settlement, maturity, discount)",
     "Bond-equivalent yield of a Treasury bill.", 3, 3, fn_tbilleq, kFin, false},
    {"PRICEMAT", S, "PRICEMAT(settlement, maturity, issue, rate, yld, [basis])",
     "Price per 100 face value of a security paying interest at maturity.", 5, 6, fn_pricemat,
     kFin, false},
    {"YIELDMAT", S, "YIELDMAT(settlement, maturity, issue, rate, pr, [basis])",
     "Annual yield of a security paying interest at maturity.", 5, 6, fn_yieldmat, kFin, false},
    {"PRICE", S, "PRICE(settlement, maturity, rate, yld, redemption, frequency, [basis])",
     "Price per 100 face value of a security paying periodic interest.", 6, 7, fn_price, kFin,
     false},
    {"YIELD", S, "YIELD(settlement, maturity, rate, pr, redemption, frequency, [basis])",
     "Yield of a security paying periodic interest, found iteratively.", 6, 7, fn_yield, kFin,
     false},
    {"DURATION", S, "DURATION(settlement, maturity, coupon, yld, frequency, [basis])",
     "Macaulay duration in years of a security paying periodic interest.", 5, 6, fn_duration,
     kFin, false},
    {"MDURATION", S, "MDURATION(settlement, maturity, coupon, yld, frequency, [basis])",
     "Modified duration of a security paying periodic interest.", 5, 6, fn_mduration, kFin,
     false},
    {"ODDFPRICE", S,
     "ODDFPRICE(settlement, maturity, issue, first_coupon, rate, yld, redemption, frequency, "
     "[basis])",
     "Price per 100 face value of a security with an odd first period.", 8, 9, fn_oddfprice, kFin,
     false},
    {"ODDFYIELD", S,
     "ODDFYIELD(settlement, maturity, issue, first_coupon, rate, pr, redemption, frequency, "
     "[basis])",
     "Yield of a security with an odd first period, found iteratively.", 8, 9, fn_oddfyield, kFin,
     false},
    {"ODDLPRICE", S,
     "ODDLPRICE(settlement, maturity, last_interest, rate, yld, redemption, frequency, [basis])",
     "Price per 100 face value of a security with an odd last period.", 7, 8, fn_oddlprice, kFin,
     false},
    {"ODDLYIELD", S,
     "ODDLYIELD(settlement, maturity, last_interest, rate, pr, redemption, frequency, [basis])",
     "Yield of a security with an odd last period.", 7, 8, fn_oddlyield, kFin, false},
    {"EUROCONVERT", S,
     "EUROCONVERT(number, source, target, [full_precision], [triangulation_precision])",
     "Converts between the euro and the former euro member currencies at the fixed rates.", 3, 5,
     fn_euroconvert, FunctionCategory::AddIn, false},
};

}  // namespace

// Copies the table in declaration order into a new vector on each call. The caller owns the result
// and may move, extend or reorder it without touching the constant table, so a later call still
// returns the same entries in the same order.
std::vector<FunctionSpec> financial_catalogue() {
  return std::vector<FunctionSpec>(std::begin(kEntries), std::end(kEntries));
}

}  // namespace tavix
