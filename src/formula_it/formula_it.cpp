// One scanner serves both directions. It cuts the formula the way the
// engine's tokenizer does, as far as translation needs it: string literals,
// quoted sheet names, bracketed table references and error literals are
// copied whole; words, numbers, separators and brackets are told apart by
// the same rules as the engine's, so a word's digits ("A1", "Sheet1") and
// dots ("A1.5", "_xlfn.XLOOKUP") are never taken for numbers. The Italian
// side is read by the same rules with "," as the decimal mark, ";" as the
// separator and "\" between array columns. Since the characters that open
// and close protected runs and brackets are the same in both forms, both
// directions cut corresponding texts at corresponding places, which is what
// makes the round trip exact.
#include "src/formula_it/formula_it.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <unicode/uchar.h>

#include "sheet/core/conventions.h"
#include "sheet/core/text.h"
#include "common/text/double_quoted.h"
#include "common/text/utf8.h"
#include "sheet/core/value.h"
#include "sheet/formula/tokenizer.h"

namespace tavix {

namespace {

constexpr FunctionNamePair kNames[] = {
    // Matematiche
    {"SUM", "SOMMA"},
    {"SUMIF", "SOMMA.SE"},
    {"SUMIFS", "SOMMA.PIÙ.SE"},
    {"SUMPRODUCT", "MATR.SOMMA.PRODOTTO"},
    {"PRODUCT", "PRODOTTO"},
    {"ROUND", "ARROTONDA"},
    {"ROUNDUP", "ARROTONDA.PER.ECC"},
    {"ROUNDDOWN", "ARROTONDA.PER.DIF"},
    {"INT", "INT"},
    {"TRUNC", "TRONCA"},
    {"ABS", "ASS"},
    {"MOD", "RESTO"},
    {"POWER", "POTENZA"},
    {"SQRT", "RADQ"},
    {"SUBTOTAL", "SUBTOTALE"},
    {"RAND", "CASUALE"},
    {"RANDBETWEEN", "CASUALE.TRA"},
    {"PI", "PI.GRECO"},
    // Statistiche
    {"AVERAGE", "MEDIA"},
    {"AVERAGEIF", "MEDIA.SE"},
    {"AVERAGEIFS", "MEDIA.PIÙ.SE"},
    {"COUNT", "CONTA.NUMERI"},
    {"COUNTA", "CONTA.VALORI"},
    {"COUNTBLANK", "CONTA.VUOTE"},
    {"COUNTIF", "CONTA.SE"},
    {"COUNTIFS", "CONTA.PIÙ.SE"},
    {"MAX", "MAX"},
    {"MIN", "MIN"},
    {"MEDIAN", "MEDIANA"},
    {"LARGE", "GRANDE"},
    {"SMALL", "PICCOLO"},
    {"RANK.EQ", "RANGO.UG"},
    {"STDEV.S", "DEV.ST.C"},
    // Logiche
    {"IF", "SE"},
    {"IFS", "PIÙ.SE"},
    {"AND", "E"},
    {"OR", "O"},
    {"NOT", "NON"},
    {"IFERROR", "SE.ERRORE"},
    {"SWITCH", "SWITCH"},
    // Testo
    {"CONCAT", "CONCAT"},
    {"TEXTJOIN", "TESTO.UNISCI"},
    {"LEFT", "SINISTRA"},
    {"RIGHT", "DESTRA"},
    {"MID", "STRINGA.ESTRAI"},
    {"LEN", "LUNGHEZZA"},
    {"UPPER", "MAIUSC"},
    {"LOWER", "MINUSC"},
    {"PROPER", "MAIUSC.INIZ"},
    {"TRIM", "ANNULLA.SPAZI"},
    {"SUBSTITUTE", "SOSTITUISCI"},
    {"TEXT", "TESTO"},
    {"VALUE", "VALORE"},
    {"FIND", "TROVA"},
    {"SEARCH", "RICERCA"},
    {"REPT", "RIPETI"},
    // Data e ora
    {"TODAY", "OGGI"},
    {"NOW", "ADESSO"},
    {"DATE", "DATA"},
    {"YEAR", "ANNO"},
    {"MONTH", "MESE"},
    {"DAY", "GIORNO"},
    {"WEEKDAY", "GIORNO.SETTIMANA"},
    {"HOUR", "ORA"},
    {"MINUTE", "MINUTO"},
    {"EDATE", "DATA.MESE"},
    {"EOMONTH", "FINE.MESE"},
    {"DATEDIF", "DATA.DIFF"},
    {"NETWORKDAYS", "GIORNI.LAVORATIVI.TOT"},
    {"WORKDAY", "GIORNO.LAVORATIVO"},
    // Ricerca
    {"XLOOKUP", "CERCA.X"},
    {"VLOOKUP", "CERCA.VERT"},
    {"HLOOKUP", "CERCA.ORIZZ"},
    {"INDEX", "INDICE"},
    {"MATCH", "CONFRONTA"},
    {"CHOOSE", "SCEGLI"},
    {"FILTER", "FILTRO"},
    {"SORT", "DATI.ORDINA"},
    {"UNIQUE", "UNICI"},
    {"INDIRECT", "INDIRETTO"},
    // Finanziarie
    {"PMT", "RATA"},
    {"FV", "VAL.FUT"},
    {"PV", "VA"},
    {"NPV", "VAN"},
    {"IRR", "TIR.COST"},
    {"RATE", "TASSO"},
    // Informative
    {"ISBLANK", "VAL.VUOTO"},
    {"ISNUMBER", "VAL.NUMERO"},
    {"ISTEXT", "VAL.TESTO"},
    {"ISERROR", "VAL.ERRORE"},
    {"NA", "NON.DISP"},
    {"ROW", "RIF.RIGA"},
    {"COLUMN", "RIF.COLONNA"},
    // The other worksheet functions, in English alphabetical order.
    {"ACCRINT", "INT.MATURATO.PER"},
    {"ACCRINTM", "INT.MATURATO.SCAD"},
    {"ACOS", "ARCCOS"},
    {"ACOSH", "ARCCOSH"},
    {"ACOT", "ARCCOT"},
    {"ACOTH", "ARCCOTH"},
    {"ADDRESS", "INDIRIZZO"},
    {"AGGREGATE", "AGGREGA"},
    {"AMORDEGRC", "AMMORT.DEGR"},
    {"AMORLINC", "AMMORT.PER"},
    {"ARABIC", "ARABO"},
    {"AREAS", "AREE"},
    {"ARRAYTOTEXT", "MATRICE.A.TESTO"},
    {"ASIN", "ARCSEN"},
    {"ASINH", "ARCSENH"},
    {"ATAN", "ARCTAN"},
    {"ATAN2", "ARCTAN.2"},
    {"ATANH", "ARCTANH"},
    {"AVEDEV", "MEDIA.DEV"},
    {"AVERAGEA", "MEDIA.VALORI"},
    {"BAHTTEXT", "BAHTTESTO"},
    {"BESSELI", "BESSEL.I"},
    {"BESSELJ", "BESSEL.J"},
    {"BESSELK", "BESSEL.K"},
    {"BESSELY", "BESSEL.Y"},
    {"BETA.DIST", "DISTRIB.BETA.N"},
    {"BETA.INV", "INV.BETA.N"},
    {"BETADIST", "DISTRIB.BETA"},
    {"BETAINV", "INV.BETA"},
    {"BIN2DEC", "BINARIO.DECIMALE"},
    {"BIN2HEX", "BINARIO.HEX"},
    {"BIN2OCT", "BINARIO.OCT"},
    {"BINOM.DIST", "DISTRIB.BINOM.N"},
    {"BINOM.DIST.RANGE", "INTERVALLO.DISTRIB.BINOM.N"},
    {"BINOM.INV", "INV.BINOM"},
    {"BINOMDIST", "DISTRIB.BINOM"},
    {"CEILING", "ARROTONDA.ECCESSO"},
    {"CEILING.MATH", "ARROTONDA.ECCESSO.MAT"},
    {"CEILING.PRECISE", "ARROTONDA.ECCESSO.PRECISA"},
    {"CELL", "CELLA"},
    {"CHAR", "CODICE.CARATT"},
    {"CHIDIST", "DISTRIB.CHI"},
    {"CHIINV", "INV.CHI"},
    {"CHISQ.DIST", "DISTRIB.CHI.QUAD"},
    {"CHISQ.DIST.RT", "DISTRIB.CHI.QUAD.DS"},
    {"CHISQ.INV", "INV.CHI.QUAD"},
    {"CHISQ.INV.RT", "INV.CHI.QUAD.DS"},
    {"CHISQ.TEST", "TEST.CHI.QUAD"},
    {"CHITEST", "TEST.CHI"},
    {"CHOOSECOLS", "SCEGLI.COL"},
    {"CHOOSEROWS", "SCEGLI.RIGA"},
    {"CLEAN", "LIBERA"},
    {"CODE", "CODICE"},
    {"COLUMNS", "COLONNE"},
    {"COMBIN", "COMBINAZIONE"},
    {"COMBINA", "COMBINAZIONE.VALORI"},
    {"COMPLEX", "COMPLESSO"},
    {"CONCATENATE", "CONCATENA"},
    {"CONFIDENCE", "CONFIDENZA"},
    {"CONFIDENCE.NORM", "CONFIDENZA.NORM"},
    {"CONFIDENCE.T", "CONFIDENZA.T"},
    {"CONVERT", "CONVERTI"},
    {"CORREL", "CORRELAZIONE"},
    {"COUPDAYBS", "GIORNI.CED.INIZ.LIQ"},
    {"COUPDAYS", "GIORNI.CED"},
    {"COUPDAYSNC", "GIORNI.CED.NUOVA"},
    {"COUPNCD", "DATA.CED.SUCC"},
    {"COUPNUM", "NUM.CED"},
    {"COUPPCD", "DATA.CED.PREC"},
    {"COVAR", "COVARIANZA"},
    {"COVARIANCE.P", "COVARIANZA.P"},
    {"COVARIANCE.S", "COVARIANZA.C"},
    {"CRITBINOM", "CRIT.BINOM"},
    {"CUBEKPIMEMBER", "MEMBRO.KPI.CUBO"},
    {"CUBEMEMBER", "MEMBRO.CUBO"},
    {"CUBEMEMBERPROPERTY", "PROPRIETÀ.MEMBRO.CUBO"},
    {"CUBERANKEDMEMBER", "MEMBRO.CUBO.CON.RANGO"},
    {"CUBESET", "SET.CUBO"},
    {"CUBESETCOUNT", "CONTA.SET.CUBO"},
    {"CUBEVALUE", "VALORE.CUBO"},
    {"CUMIPMT", "INT.CUMUL"},
    {"CUMPRINC", "CAP.CUM"},
    {"DATEVALUE", "DATA.VALORE"},
    {"DAVERAGE", "DB.MEDIA"},
    {"DAYS", "GIORNI"},
    {"DAYS360", "GIORNO360"},
    {"DB", "AMMORT.FISSO"},
    {"DCOUNT", "DB.CONTA.NUMERI"},
    {"DCOUNTA", "DB.CONTA.VALORI"},
    {"DDB", "AMMORT"},
    {"DEC2BIN", "DECIMALE.BINARIO"},
    {"DEC2HEX", "DECIMALE.HEX"},
    {"DEC2OCT", "DECIMALE.OCT"},
    {"DECIMAL", "DECIMALE"},
    {"DEGREES", "GRADI"},
    {"DEVSQ", "DEV.Q"},
    {"DGET", "DB.VALORI"},
    {"DISC", "TASSO.SCONTO"},
    {"DMAX", "DB.MAX"},
    {"DMIN", "DB.MIN"},
    {"DOLLAR", "VALUTA"},
    {"DOLLARDE", "VALUTA.DEC"},
    {"DOLLARFR", "VALUTA.FRAZ"},
    {"DPRODUCT", "DB.PRODOTTO"},
    {"DROP", "ESCLUDI"},
    {"DSTDEV", "DB.DEV.ST"},
    {"DSTDEVP", "DB.DEV.ST.POP"},
    {"DSUM", "DB.SOMMA"},
    {"DURATION", "DURATA"},
    {"DVAR", "DB.VAR"},
    {"DVARP", "DB.VAR.POP"},
    {"EFFECT", "EFFETTIVO"},
    {"ENCODEURL", "CODIFICA.URL"},
    {"ERF", "FUNZ.ERRORE"},
    {"ERF.PRECISE", "FUNZ.ERRORE.PRECISA"},
    {"ERFC", "FUNZ.ERRORE.COMP"},
    {"ERFC.PRECISE", "FUNZ.ERRORE.COMP.PRECISA"},
    {"ERROR.TYPE", "ERRORE.TIPO"},
    {"EVEN", "PARI"},
    {"EXACT", "IDENTICO"},
    {"EXPAND", "ESPANDI"},
    {"EXPON.DIST", "DISTRIB.EXP.N"},
    {"EXPONDIST", "DISTRIB.EXP"},
    {"F.DIST", "DISTRIBF"},
    {"F.DIST.RT", "DISTRIB.F.DS"},
    {"F.INV", "INVF"},
    {"F.INV.RT", "INV.F.DS"},
    {"F.TEST", "TESTF"},
    {"FACT", "FATTORIALE"},
    {"FACTDOUBLE", "FATT.DOPPIO"},
    {"FDIST", "DISTRIB.F"},
    {"FILTERXML", "FILTRO.XML"},
    {"FINDB", "TROVA.B"},
    {"FINV", "INV.F"},
    {"FISHERINV", "INV.FISHER"},
    {"FIXED", "FISSO"},
    {"FLOOR", "ARROTONDA.DIFETTO"},
    {"FLOOR.MATH", "ARROTONDA.DIFETTO.MAT"},
    {"FLOOR.PRECISE", "ARROTONDA.DIFETTO.PRECISA"},
    {"FORECAST", "PREVISIONE"},
    {"FORECAST.ETS", "PREVISIONE.ETS"},
    {"FORECAST.ETS.CONFINT", "PREVISIONE.ETS.INTCONF"},
    {"FORECAST.ETS.SEASONALITY", "PREVISIONE.ETS.STAGIONALITÀ"},
    {"FORECAST.ETS.STAT", "PREVISIONE.ETS.STAT"},
    {"FORECAST.LINEAR", "PREVISIONE.LINEARE"},
    {"FORMULATEXT", "TESTO.FORMULA"},
    {"FREQUENCY", "FREQUENZA"},
    {"FTEST", "TEST.F"},
    {"FVSCHEDULE", "VAL.FUT.CAPITALE"},
    {"GAMMA.DIST", "DISTRIB.GAMMA.N"},
    {"GAMMA.INV", "INV.GAMMA.N"},
    {"GAMMADIST", "DISTRIB.GAMMA"},
    {"GAMMAINV", "INV.GAMMA"},
    {"GAMMALN", "LN.GAMMA"},
    {"GAMMALN.PRECISE", "LN.GAMMA.PRECISA"},
    {"GCD", "MCD"},
    {"GEOMEAN", "MEDIA.GEOMETRICA"},
    {"GESTEP", "SOGLIA"},
    {"GETPIVOTDATA", "INFO.DATI.TAB.PIVOT"},
    {"GROUPBY", "RAGGRUPPA.PER"},
    {"GROWTH", "CRESCITA"},
    {"HARMEAN", "MEDIA.ARMONICA"},
    {"HEX2BIN", "HEX.BINARIO"},
    {"HEX2DEC", "HEX.DECIMALE"},
    {"HEX2OCT", "HEX.OCT"},
    {"HSTACK", "STACK.ORIZ"},
    {"HYPERLINK", "COLLEG.IPERTESTUALE"},
    {"HYPGEOM.DIST", "DISTRIB.IPERGEOM.N"},
    {"HYPGEOMDIST", "DISTRIB.IPERGEOM"},
    {"IFNA", "SE.NON.DISP."},
    {"IMABS", "COMP.MODULO"},
    {"IMAGINARY", "COMP.IMMAGINARIO"},
    {"IMARGUMENT", "COMP.ARGOMENTO"},
    {"IMCONJUGATE", "COMP.CONIUGATO"},
    {"IMCOS", "COMP.COS"},
    {"IMCOSH", "COMP.COSH"},
    {"IMCOT", "COMP.COT"},
    {"IMCSC", "COMP.CSC"},
    {"IMCSCH", "COMP.CSCH"},
    {"IMDIV", "COMP.DIV"},
    {"IMEXP", "COMP.EXP"},
    {"IMLN", "COMP.LN"},
    {"IMLOG10", "COMP.LOG10"},
    {"IMLOG2", "COMP.LOG2"},
    {"IMPOWER", "COMP.POTENZA"},
    {"IMPRODUCT", "COMP.PRODOTTO"},
    {"IMREAL", "COMP.PARTE.REALE"},
    {"IMSEC", "COMP.SEC"},
    {"IMSECH", "COMP.SECH"},
    {"IMSIN", "COMP.SEN"},
    {"IMSINH", "COMP.SENH"},
    {"IMSQRT", "COMP.RADQ"},
    {"IMSUB", "COMP.DIFF"},
    {"IMSUM", "COMP.SOMMA"},
    {"IMTAN", "COMP.TAN"},
    {"INFO", "AMBIENTE.INFO"},
    {"INTERCEPT", "INTERCETTA"},
    {"INTRATE", "TASSO.INT"},
    {"IPMT", "INTERESSI"},
    {"ISERR", "VAL.ERR"},
    {"ISEVEN", "VAL.PARI"},
    {"ISFORMULA", "VAL.FORMULA"},
    {"ISLOGICAL", "VAL.LOGICO"},
    {"ISNA", "VAL.NON.DISP"},
    {"ISNONTEXT", "VAL.NON.TESTO"},
    {"ISO.CEILING", "ISO.ARROTONDA.ECCESSO"},
    {"ISODD", "VAL.DISPARI"},
    {"ISOWEEKNUM", "NUM.SETTIMANA.ISO"},
    {"ISPMT", "INTERESSE.RATA"},
    {"ISREF", "VAL.RIF"},
    {"KURT", "CURTOSI"},
    {"LCM", "MCM"},
    {"LEFTB", "SINISTRA.B"},
    {"LENB", "LUNGHEZZA.B"},
    {"LINEST", "REGR.LIN"},
    {"LOGEST", "REGR.LOG"},
    {"LOGINV", "INV.LOGNORM"},
    {"LOGNORM.DIST", "DISTRIB.LOGNORM.N"},
    {"LOGNORM.INV", "INV.LOGNORM.N"},
    {"LOGNORMDIST", "DISTRIB.LOGNORM"},
    {"LOOKUP", "CERCA"},
    {"MAXA", "MAX.VALORI"},
    {"MAXIFS", "MAX.PIÙ.SE"},
    {"MDETERM", "MATR.DETERM"},
    {"MDURATION", "DURATA.M"},
    {"MIDB", "MEDIA.B"},
    {"MINA", "MIN.VALORI"},
    {"MINIFS", "MIN.PIÙ.SE"},
    {"MINVERSE", "MATR.INVERSA"},
    {"MIRR", "TIR.VAR"},
    {"MMULT", "MATR.PRODOTTO"},
    {"MODE", "MODA"},
    {"MODE.MULT", "MODA.MULT"},
    {"MODE.SNGL", "MODA.SNGL"},
    {"MROUND", "ARROTONDA.MULTIPLO"},
    {"MULTINOMIAL", "MULTINOMIALE"},
    {"MUNIT", "MATR.UNIT"},
    {"N", "NUM"},
    {"NEGBINOM.DIST", "DISTRIB.BINOM.NEG.N"},
    {"NEGBINOMDIST", "DISTRIB.BINOM.NEG"},
    {"NETWORKDAYS.INTL", "GIORNI.LAVORATIVI.TOT.INTL"},
    {"NOMINAL", "NOMINALE"},
    {"NORM.DIST", "DISTRIB.NORM.N"},
    {"NORM.INV", "INV.NORM.N"},
    {"NORM.S.DIST", "DISTRIB.NORM.ST.N"},
    {"NORM.S.INV", "INV.NORM.S"},
    {"NORMDIST", "DISTRIB.NORM"},
    {"NORMINV", "INV.NORM"},
    {"NORMSDIST", "DISTRIB.NORM.ST"},
    {"NORMSINV", "INV.NORM.ST"},
    {"NPER", "NUM.RATE"},
    {"NUMBERVALUE", "NUMERO.VALORE"},
    {"OCT2BIN", "OCT.BINARIO"},
    {"OCT2DEC", "OCT.DECIMALE"},
    {"OCT2HEX", "OCT.HEX"},
    {"ODD", "DISPARI"},
    {"ODDFPRICE", "PREZZO.PRIMO.IRR"},
    {"ODDFYIELD", "REND.PRIMO.IRR"},
    {"ODDLPRICE", "PREZZO.ULTIMO.IRR"},
    {"ODDLYIELD", "REND.ULTIMO.IRR"},
    {"OFFSET", "SCARTO"},
    {"PDURATION", "DURATA.P"},
    {"PERCENTILE.EXC", "ESC.PERCENTILE"},
    {"PERCENTILE.INC", "INC.PERCENTILE"},
    {"PERCENTRANK", "PERCENT.RANGO"},
    {"PERCENTRANK.EXC", "ESC.PERCENT.RANGO"},
    {"PERCENTRANK.INC", "INC.PERCENT.RANGO"},
    {"PERMUT", "PERMUTAZIONE"},
    {"PERMUTATIONA", "PERMUTAZIONE.VALORI"},
    {"PHONETIC", "FURIGANA"},
    {"PIVOTBY", "PIVOT.PER"},
    {"POISSON.DIST", "DISTRIB.POISSON"},
    {"PPMT", "P.RATA"},
    {"PRICE", "PREZZO"},
    {"PRICEDISC", "PREZZO.SCONT"},
    {"PRICEMAT", "PREZZO.SCAD"},
    {"PROB", "PROBABILITÀ"},
    {"QUARTILE.EXC", "ESC.QUARTILE"},
    {"QUARTILE.INC", "INC.QUARTILE"},
    {"QUOTIENT", "QUOZIENTE"},
    {"RADIANS", "RADIANTI"},
    {"RANDARRAY", "MATR.CASUALE"},
    {"RANK", "RANGO"},
    {"RANK.AVG", "RANGO.MEDIA"},
    {"RECEIVED", "RICEV.SCAD"},
    {"REPLACE", "RIMPIAZZA"},
    {"REPLACEB", "SOSTITUISCI.B"},
    {"RIGHTB", "DESTRA.B"},
    {"ROMAN", "ROMANO"},
    {"ROWS", "RIGHE"},
    {"RRI", "RIT.INVEST.EFFETT"},
    {"RSQ", "RQ"},
    {"SEARCHB", "RICERCA.B"},
    {"SECOND", "SECONDO"},
    {"SEQUENCE", "SEQUENZA"},
    {"SERIESSUM", "SOMMA.SERIE"},
    {"SHEET", "FOGLIO"},
    {"SHEETS", "FOGLI"},
    {"SIGN", "SEGNO"},
    {"SIN", "SEN"},
    {"SINH", "SENH"},
    {"SKEW", "ASIMMETRIA"},
    {"SKEW.P", "ASIMMETRIA.P"},
    {"SLN", "AMMORT.COST"},
    {"SLOPE", "PENDENZA"},
    {"SORTBY", "DATI.ORDINA.PER"},
    {"SQRTPI", "RADQ.PI.GRECO"},
    {"STANDARDIZE", "NORMALIZZA"},
    {"STDEV", "DEV.ST"},
    {"STDEV.P", "DEV.ST.P"},
    {"STDEVA", "DEV.ST.VALORI"},
    {"STDEVP", "DEV.ST.POP"},
    {"STDEVPA", "DEV.ST.POP.VALORI"},
    {"STEYX", "ERR.STD.YX"},
    {"SUMSQ", "SOMMA.Q"},
    {"SUMX2MY2", "SOMMA.DIFF.Q"},
    {"SUMX2PY2", "SOMMA.SOMMA.Q"},
    {"SUMXMY2", "SOMMA.Q.DIFF"},
    {"SYD", "AMMORT.ANNUO"},
    {"T.DIST", "DISTRIB.T.N"},
    {"T.DIST.2T", "DISTRIB.T.2T"},
    {"T.DIST.RT", "DISTRIB.T.DS"},
    {"T.INV", "INVT"},
    {"T.INV.2T", "INV.T.2T"},
    {"T.TEST", "TESTT"},
    {"TAKE", "PRENDI"},
    {"TBILLEQ", "BOT.EQUIV"},
    {"TBILLPRICE", "BOT.PREZZO"},
    {"TBILLYIELD", "BOT.REND"},
    {"TDIST", "DISTRIB.T"},
    {"TEXTAFTER", "TESTO.DOPO"},
    {"TEXTBEFORE", "TESTO.PRIMA"},
    {"TEXTSPLIT", "DIVIDI.TESTO"},
    {"TIME", "ORARIO"},
    {"TIMEVALUE", "ORARIO.VALORE"},
    {"TINV", "INV.T"},
    {"TOCOL", "A.COL"},
    {"TOROW", "A.RIGA"},
    {"TRANSPOSE", "MATR.TRASPOSTA"},
    {"TREND", "TENDENZA"},
    {"TRIMMEAN", "MEDIA.TRONCATA"},
    {"TTEST", "TEST.T"},
    {"TYPE", "TIPO"},
    {"UNICHAR", "CARATT.UNI"},
    {"VALUETOTEXT", "VALORE.A.TESTO"},
    {"VAR.S", "VAR.C"},
    {"VARA", "VAR.VALORI"},
    {"VARP", "VAR.POP"},
    {"VARPA", "VAR.POP.VALORI"},
    {"VDB", "AMMORT.VAR"},
    {"VSTACK", "STACK.VERT"},
    {"WEEKNUM", "NUM.SETTIMANA"},
    {"WEIBULL.DIST", "DISTRIB.WEIBULL"},
    {"WORKDAY.INTL", "GIORNO.LAVORATIVO.INTL"},
    {"WRAPCOLS", "DISPONI.COL"},
    {"WRAPROWS", "DISPONI.RIGA"},
    {"XIRR", "TIR.X"},
    {"XMATCH", "CONFRONTA.X"},
    {"XNPV", "VAN.X"},
    {"YEARFRAC", "FRAZIONE.ANNO"},
    {"YIELD", "REND"},
    {"YIELDDISC", "REND.TITOLI.SCONT"},
    {"YIELDMAT", "REND.SCAD"},
    {"Z.TEST", "TESTZ"},
    {"ZTEST", "TEST.Z"},
};

constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool is_alnum(char c) noexcept {
  return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The engine's word characters are ASCII letters and digits, "$", ".",
// "?", "\", "_" and Unicode letters and digits. Any other character outside
// ASCII makes the engine's tokenizer fail, so taking every byte outside
// ASCII as a word byte cuts well-formed formulas exactly as the engine does
// and needs no decoding (invalid UTF-8 is just more word bytes). In an
// Italian array constant "\" separates columns and ends a word.
constexpr bool is_word_byte(char c, bool backslash_separates) noexcept {
  if (static_cast<unsigned char>(c) >= 0x80) return true;
  if (c == '\\') return !backslash_separates;
  return is_alnum(c) || c == '$' || c == '.' || c == '?' || c == '_';
}

// One past the quote that closes the run opened at `open` (a doubled quote
// stands for one), or npos when the text ends first.
size_t quoted_end(std::string_view s, size_t open) noexcept {
  const char quote = s[open];
  for (size_t j = open + 1;;) {
    const size_t q = s.find(quote, j);
    if (q == std::string_view::npos) return q;
    if (q + 1 < s.size() && s[q + 1] == quote) {
      j = q + 2;
      continue;
    }
    return q + 1;
  }
}

// One past the "]" that closes the table reference opened at `open`;
// brackets nest and "'" makes the next character ordinary ("Table1[a'[b]").
// npos when the text ends first.
size_t bracket_end(std::string_view s, size_t open) noexcept {
  size_t depth = 0;
  for (size_t j = open; j < s.size();) {
    const char b = s[j];
    if (b == '\'') {
      j += 2;
      continue;
    }
    if (b == '[') {
      ++depth;
    } else if (b == ']' && --depth == 0) {
      return j + 1;
    }
    ++j;
  }
  return std::string_view::npos;
}

// Italian names hold accented capitals ("PIÙ.SE"), and a user types them
// in any case: compare by simple case folding, character by character. An
// invalid UTF-8 byte matches nothing (the decoder reports the byte itself
// as its code, which would otherwise pass for a Latin-1 letter).
bool equals_folded(std::string_view word, std::string_view name) noexcept {
  size_t i = 0, k = 0;
  while (i < word.size() && k < name.size()) {
    const utf8::Decoded a = utf8::decode(word, i);
    const utf8::Decoded b = utf8::decode(name, k);
    if (!a.valid) return false;
    if (a.code != b.code &&
        u_foldCase(UChar32(a.code), U_FOLD_CASE_DEFAULT) != u_foldCase(UChar32(b.code), U_FOLD_CASE_DEFAULT)) {
      return false;
    }
    i += a.length;
    k += b.length;
  }
  return i == word.size() && k == name.size();
}

std::optional<std::string_view> italian_for(std::string_view english) noexcept {
  for (const FunctionNamePair& p : kNames) {
    if (equals_ascii_caseless(english, p.english)) return p.italian;
  }
  return std::nullopt;
}

std::optional<std::string_view> english_for(std::string_view italian) noexcept {
  for (const FunctionNamePair& p : kNames) {
    if (equals_folded(italian, p.italian)) return p.english;
  }
  return std::nullopt;
}

// The logical constants, which Italian writes VERO and FALSO (the function
// help itself says "FALSO = esatta"): words of their own, with or without
// the "(" of the functions TRUE() and FALSE().
constexpr std::array<FunctionNamePair, 2> kLogicals{{{"TRUE", "VERO"}, {"FALSE", "FALSO"}}};

std::optional<std::string_view> renamed_logical(std::string_view word, bool to_italian) noexcept {
  for (const FunctionNamePair& p : kLogicals) {
    if (to_italian ? equals_ascii_caseless(word, p.english) : equals_folded(word, p.italian))
      return to_italian ? p.italian : p.english;
  }
  return std::nullopt;
}

// Where `s` is a plain number in the form [+-] digits [mark digits]
// [e [+-] digits] [%] (or with the mark first, ".5"): the position of the
// mark, npos when it has none. nullopt when `s` is not such a number.
std::optional<size_t> plain_number_mark(std::string_view s, char mark) noexcept {
  const size_t n = s.size();
  size_t i = 0;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && is_digit(s[i])) ++i, ++digits;
  size_t at = std::string_view::npos;
  if (i < n && s[i] == mark) {
    at = i++;
    while (i < n && is_digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    if (i == n || !is_digit(s[i])) return std::nullopt;
    while (i < n && is_digit(s[i])) ++i;
  }
  if (i < n && s[i] == '%') ++i;
  if (i != n) return std::nullopt;
  return at;
}

enum class Direction : bool { ToItalian, ToEnglish };

// A number-format code in the other language's words, as TEXT's code is
// written in the Italian interface ("gg/mm/aaaa", "#.##0,00"): the decimal
// mark and the thousands separator trade places, the day "d" is "g" and the
// year "y" is "a" (the AM/PM and A/P markers keep their "A"), "General" is
// "Standard". Quoted text, escaped characters, the character after "_" or
// "*" and bracketed parts ("[Red]", "[$€-410]") stay as written.
std::string translated_format_code(std::string_view code, Direction dir) {
  const bool to_italian = dir == Direction::ToItalian;
  const std::string_view general_in = to_italian ? "General" : "Standard";
  const std::string_view general_out = to_italian ? "Standard" : "General";
  std::string out;
  out.reserve(code.size() + 4);
  for (size_t i = 0; i < code.size();) {
    const char c = code[i];
    if (c == '"') {
      const size_t end = code.find('"', i + 1);
      const size_t stop = end == std::string_view::npos ? code.size() : end + 1;
      out.append(code.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (c == '[') {
      const size_t end = code.find(']', i);
      const size_t stop = end == std::string_view::npos ? code.size() : end + 1;
      out.append(code.substr(i, stop - i));
      i = stop;
      continue;
    }
    if ((c == '\\' || c == '_' || c == '*') && i + 1 < code.size()) {
      const size_t len = 1 + utf8::decode(code, i + 1).length;
      out.append(code.substr(i, len));
      i += len;
      continue;
    }
    if (code.size() - i >= general_in.size() && equals_ascii_caseless(code.substr(i, general_in.size()), general_in)) {
      out += general_out;
      i += general_in.size();
      continue;
    }
    const std::string_view rest = code.substr(i);
    if (rest.size() >= 5 && equals_ascii_caseless(rest.substr(0, 5), "AM/PM")) {
      out.append(rest.substr(0, 5));
      i += 5;
      continue;
    }
    if (rest.size() >= 3 && equals_ascii_caseless(rest.substr(0, 3), "A/P")) {
      out.append(rest.substr(0, 3));
      i += 3;
      continue;
    }
    const char day_in = to_italian ? 'd' : 'g';
    const char year_in = to_italian ? 'y' : 'a';
    const char lower = ascii_lower_char(c);
    const bool upper = c != lower;
    char mapped = c;
    if (c == '.') mapped = ',';
    else if (c == ',') mapped = '.';
    else if (lower == day_in) mapped = to_italian ? 'g' : 'd';
    else if (lower == year_in) mapped = to_italian ? 'a' : 'y';
    if (upper && mapped != c) mapped = static_cast<char>(mapped - 'a' + 'A');
    out += mapped;
    ++i;
  }
  return out;
}

// A string literal written `"..."` with its quotes, its text translated as
// a format code and quoted again.
std::string translated_code_literal(std::string_view literal, Direction dir) {
  if (literal.size() < 2 || literal.back() != '"') return std::string(literal);
  std::string text;
  for (size_t i = 1; i + 1 < literal.size(); ++i) {
    text += literal[i];
    if (literal[i] == '"') ++i;  // a doubled quote stands for one
  }
  const std::string code = translated_format_code(text, dir);
  return double_quoted(code);
}

std::string translate_formula(std::string_view s, Direction dir) {
  const bool to_italian = dir == Direction::ToItalian;
  const char mark_in = to_italian ? '.' : ',';
  const char mark_out = to_italian ? ',' : '.';
  const size_t n = s.size();

  std::string out;
  // Italian names run up to nine bytes longer than English ones.
  out.reserve(n + n / 4 + 16);
  // The open "(" and "{" from the outside in: the innermost decides what a
  // separator means. A closing bracket that does not match is copied and
  // otherwise ignored (such a formula fails in the engine anyway).
  std::string open;
  // For each "(" of `open`: the argument it is at when it opens a call of
  // TEXT (whose second argument, written as a literal, is a format code in
  // the interface's words), -1 for any other.
  std::vector<int> text_call;
  bool next_paren_is_text = false;
  // The last thing scanned was a word ending right here. A decimal mark
  // after a word is not a number: in English the word takes the "." in,
  // and an Italian "A1,5" is not the display of any engine text, so it is
  // left as typed rather than glued into the word "A1.5".
  bool after_word = false;

  out += s[0];  // the "="
  size_t i = 1;
  while (i < n) {
    const char c = s[i];
    const bool in_array = !open.empty() && open.back() == '{';
    const bool was_word = after_word;
    after_word = false;

    // Protected runs: copied whole, or to the end when left open.
    if (c == '"' || c == '\'' || c == '[') {
      const size_t end = c == '[' ? bracket_end(s, i) : quoted_end(s, i);
      const size_t stop = end == std::string_view::npos ? n : end;
      const bool code = c == '"' && end != std::string_view::npos && !open.empty() && open.back() == '(' &&
                        !text_call.empty() && text_call.back() == 1;
      if (code) out += translated_code_literal(s.substr(i, stop - i), dir);
      else out.append(s.substr(i, stop - i));
      i = stop;
      continue;
    }

    // The spill operator after a word, or an error literal, whose
    // "#DIV/0!" must not lend its digit to a number.
    if (c == '#') {
      size_t len = 1;
      if (!was_word) {
        // The last error kind, #CIRC!, is no literal in formulas.
        for (int e = 0; e < kCellErrorCount - 1; ++e) {
          const std::string_view lit = error_literal(CellError(e));
          if (n - i >= lit.size() && equals_ascii_caseless(s.substr(i, lit.size()), lit)) {
            len = lit.size();
            break;
          }
        }
      }
      out.append(s.substr(i, len));
      i += len;
      continue;
    }

    // The trim-range operators ".:", ".:." and ":." read as the engine
    // reads them, so that "A1:.5" keeps its ".5" (a column reference after
    // the operator, not a number).
    if (c == '.' && i + 1 < n && s[i + 1] == ':') {
      const size_t len = (i + 3 < n && s[i + 2] == '.' && (s[i + 3] == '$' || is_alnum(s[i + 3]))) ? 3 : 2;
      out.append(s.substr(i, len));
      i += len;
      continue;
    }
    if (c == ':') {
      const size_t len = (i + 2 < n && s[i + 1] == '.' && (s[i + 2] == '$' || is_alnum(s[i + 2]))) ? 2 : 1;
      out.append(s.substr(i, len));
      i += len;
      continue;
    }

    // A number: digits [mark digits] [e [+-] digits], or mark digits.
    if (is_digit(c) || (c == mark_in && !was_word && i + 1 < n && is_digit(s[i + 1]))) {
      const NumberScan scan = scan_formula_number(s, i, mark_in);
      out.append(s.substr(i, scan.digits_end - i));
      if (scan.fraction_end > scan.digits_end) {
        out += mark_out;
        out.append(s.substr(scan.digits_end + 1, scan.fraction_end - scan.digits_end - 1));
      }
      out.append(s.substr(scan.fraction_end, scan.end - scan.fraction_end));
      i = scan.end;
      continue;
    }

    switch (c) {
      case '(':
      case '{':
        if (c == '(') text_call.push_back(next_paren_is_text ? 0 : -1);
        next_paren_is_text = false;
        open += c;
        out += c;
        ++i;
        continue;
      case ')':
      case '}':
        if (!open.empty() && open.back() == (c == ')' ? '(' : '{')) {
          open.pop_back();
          if (c == ')' && !text_call.empty()) text_call.pop_back();
        }
        out += c;
        ++i;
        continue;
      case ',':
        // English: argument separator, union, array column separator.
        // Italian: a decimal comma would have been read above.
        if (to_italian && !in_array && !text_call.empty() && text_call.back() >= 0) ++text_call.back();
        out += to_italian ? (in_array ? '\\' : ';') : ',';
        ++i;
        continue;
      case ';':
        if (!to_italian && !in_array && !text_call.empty() && text_call.back() >= 0) ++text_call.back();
        // Between array rows ";" in both forms.
        out += (to_italian || in_array) ? ';' : ',';
        ++i;
        continue;
      case '\\':
        if (!to_italian && in_array) {
          out += ',';
          ++i;
          continue;
        }
        break;
      default: break;
    }

    // A word; a function name when "(" follows at once.
    const bool backslash_separates = !to_italian && in_array;
    if (is_word_byte(c, backslash_separates)) {
      size_t j = i + 1;
      while (j < n && is_word_byte(s[j], backslash_separates)) ++j;
      const std::string_view word = s.substr(i, j - i);
      std::optional<std::string_view> renamed;
      if (j < n && s[j] == '(') {
        renamed = to_italian ? italian_for(word) : english_for(word);
        const std::string_view english = to_italian ? word : renamed.value_or(word);
        next_paren_is_text = equals_ascii_caseless(english, "TEXT") || equals_ascii_caseless(english, "_xlfn.TEXT");
      }
      // A word before "!" names a sheet ("FALSO!A1") and one after it a
      // name of that sheet ("Foglio1!FALSO"): never the logical.
      const bool qualifies = (j < n && s[j] == '!') || (i > 0 && s[i - 1] == '!');
      if (!renamed && !qualifies) renamed = renamed_logical(word, to_italian);
      out.append(renamed ? *renamed : word);
      after_word = true;
      i = j;
      continue;
    }

    out += c;
    ++i;
  }
  return out;
}

std::string translated_entry(std::string_view text, Direction direction, char from, char to) {
  if (text.starts_with('=')) return translate_formula(text, direction);
  // A logical typed or shown alone ("FALSO" in the Italian interface is the
  // logical FALSE, as the grid shows it).
  if (std::optional<std::string_view> logical = renamed_logical(trim_unicode(text), direction == Direction::ToItalian))
    return std::string(*logical);
  if (direction == Direction::ToEnglish) {
    if (std::optional<std::string> engine = engine_input_from_italian(text)) return std::move(*engine);
  } else if (std::optional<std::string> date = italian_date_from_engine(text)) {
    return std::move(*date);
  }
  std::string out(text);
  if (std::optional<size_t> at = plain_number_mark(text, from); at && *at != std::string_view::npos) out[*at] = to;
  return out;
}

}  // namespace

std::span<const FunctionNamePair> function_name_pairs() noexcept { return kNames; }

std::string to_interface_formula(std::string_view text, bool italian) {
  if (!italian) return std::string(text);
  return translated_entry(text, Direction::ToItalian, '.', ',');
}

std::string from_interface_pasted_text(std::string_view text, bool italian) {
  if (!italian) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i <= text.size()) {
    // One cell: up to the next tab or line break, or a quoted cell whole.
    if (i < text.size() && text[i] == '"') {
      size_t j = i + 1;
      while (j < text.size()) {
        if (text[j] == '"' && j + 1 < text.size() && text[j + 1] == '"') {
          j += 2;
        } else if (text[j] == '"') {
          ++j;
          break;
        } else {
          ++j;
        }
      }
      const size_t end = text.find_first_of("\t\r\n", j);
      out.append(text.substr(i, (end == std::string_view::npos ? text.size() : end) - i));
      i = end == std::string_view::npos ? text.size() : end;
    } else {
      const size_t end = std::min(text.find_first_of("\t\r\n", i), text.size());
      out += translated_entry(text.substr(i, end - i), Direction::ToEnglish, ',', '.');
      i = end;
    }
    if (i >= text.size()) break;
    out += text[i++];
  }
  return out;
}

std::string from_interface_formula(std::string_view text, bool italian) {
  if (!italian) return std::string(text);
  return translated_entry(text, Direction::ToEnglish, ',', '.');
}

std::span<const std::vector<std::string>> italian_name_lists() { return italian_day_month_names(); }

}  // namespace tavix
