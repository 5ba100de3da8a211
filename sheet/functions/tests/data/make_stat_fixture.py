#!/usr/bin/env python3
"""Writes stat_distribution_fixture.inc: reference values of the
distribution functions over parameter grids (tails and large parameters
included), computed with mpmath at 60 significant digits from the doubles
the tests pass. Run by hand when the grid changes:

    python3 make_stat_fixture.py > stat_distribution_fixture.inc
"""
from mpmath import mp, mpf, betainc, gammainc, loggamma, log, exp, sqrt, erfc, pi, quad, inf, binomial, fsum, beta as B

mp.dps = 60
rows = []


def d(x):
    # The double the test passes, exactly.
    return mpf(float(x))


def row(name, args, value, tol=1e-12):
    if value != 0 and abs(value) < mpf(10) ** -300:
        return  # no double holds it
    rows.append((name, [float(a) for a in args], value, tol))


def P(a, x):
    """Regularized lower incomplete gamma by its series (any size of a)."""
    a, x = mpf(a), mpf(x)
    if x == 0:
        return mpf(0)
    if x > a + 50 * sqrt(a) + 100:
        return 1 - gammainc(a, x, inf, regularized=True)
    term = mpf(1)
    s = mpf(1)
    k = 1
    while True:
        term *= x / (a + k)
        s += term
        k += 1
        if term < s * mpf(10) ** -65:
            break
    return exp(a * log(x) - x - loggamma(a + 1)) * s


def Q(a, x):
    a, x = mpf(a), mpf(x)
    if x > a + 5 * sqrt(a):
        return gammainc(a, x, inf, regularized=True)
    return 1 - P(a, x)


def Ibeta(x, a, b):
    x, a, b = mpf(x), mpf(a), mpf(b)
    if x == 0:
        return mpf(0)
    if x == 1:
        return mpf(1)
    try:
        return betainc(a, b, 0, x, regularized=True)
    except Exception:
        # Integrate the density around its peak where the series give up.
        lb = loggamma(a) + loggamma(b) - loggamma(a + b)
        f = lambda t: exp((a - 1) * log(t) + (b - 1) * log(1 - t) - lb)
        m = (a - 1) / (a + b - 2)
        if x <= m:
            return quad(f, [0, x * 0.5, x * 0.9, x])
        return 1 - quad(f, [x, (x + 1) / 2, 1])


def bisect(fn, target, lo, hi, steps=260):
    """x with fn(x) = target for an increasing fn, compared in logarithms."""
    lo, hi = mpf(lo), mpf(hi)
    lt = log(target)
    for _ in range(steps):
        mid = (lo + hi) / 2
        v = fn(mid)
        if v <= 0 or log(v) < lt:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def normal_cdf(z):
    return erfc(-mpf(z) / sqrt(2)) / 2


# Normal family.
for z in [-37, -20, -8, -3, -0.5, 0.3, 1, 2.5, 6, 8.2]:
    tol = 1e-12
    if z >= 6:
        tol = 1e-15  # close to 1: absolute
    row("NORM.S.DIST", [z, 1], normal_cdf(d(z)), tol)
    row("NORM.S.DIST", [z, 0], exp(-d(z) ** 2 / 2) / sqrt(2 * pi))
for x, mu, s in [(1, 0, 1), (-3, 2, 0.5), (1e3, 990, 4), (7.25, 7, 1e-3)]:
    row("NORM.DIST", [x, mu, s, 1], normal_cdf((d(x) - d(mu)) / d(s)))
    row("NORM.DIST", [x, mu, s, 0], exp(-((d(x) - d(mu)) / d(s)) ** 2 / 2) / sqrt(2 * pi) / d(s))
for p in [1e-300, 1e-100, 1e-20, 1e-8, 0.001, 0.0242, 0.02425, 0.3, 0.5, 0.7, 0.97575, 0.98, 0.999]:
    z = mpf(0) if p == 0.5 else bisect(normal_cdf, d(p), -40, 40)
    tol = 1e-12
    if p > 0.97:
        tol = 1e-13 / (1 - p)  # spacing of doubles near 1
    row("NORM.S.INV", [p], z, 0.0 if p == 0.5 else tol)
for x, mu, s in [(2, 0.5, 1.5), (0.01, 0, 1)]:
    zz = (log(d(x)) - d(mu)) / d(s)
    row("LOGNORM.DIST", [x, mu, s, 1], normal_cdf(zz))
    row("LOGNORM.DIST", [x, mu, s, 0], exp(-zz ** 2 / 2) / sqrt(2 * pi) / (d(x) * d(s)))
for x, lam in [(0.5, 2), (1e-10, 1), (30, 1)]:
    row("EXPON.DIST", [x, lam, 1], 1 - exp(-d(x) * d(lam)))
    row("EXPON.DIST", [x, lam, 0], d(lam) * exp(-d(x) * d(lam)))
for x, a, b in [(1.5, 2, 3), (10, 0.5, 2)]:
    t = (d(x) / d(b)) ** d(a)
    row("WEIBULL.DIST", [x, a, b, 1], 1 - exp(-t))
    row("WEIBULL.DIST", [x, a, b, 0], exp(-t) * d(x) ** (d(a) - 1) * d(a) / d(b) ** d(a))

# Student t.
def t_cdf(x, df):
    x, df = mpf(x), mpf(df)
    ib = Ibeta(df / (x * x + df), df / 2, mpf(1) / 2)
    return 1 - ib / 2 if x >= 0 else ib / 2


def t_pdf(x, df):
    x, df = mpf(x), mpf(df)
    return exp(loggamma((df + 1) / 2) - loggamma(df / 2) - log(pi * df) / 2 - log(1 + x * x / df) * (df + 1) / 2)


for df in [1, 2, 5, 30, 1000, 1e6]:
    for x in [-40, -3, -0.5, 0, 0.5, 2, 9]:
        if df >= 1e6 and abs(x) >= 40:
            continue
        tol = 1e-12
        if x > 0 and t_cdf(x, df) > 0.99:
            tol = 1e-15
        row("T.DIST", [x, df, 1], t_cdf(x, df), tol)
        row("T.DIST", [x, df, 0], t_pdf(x, df))
    for x in [0.5, 3]:
        row("T.DIST.2T", [x, df], 2 * (1 - t_cdf(x, df)), 1e-11)
    for p in [0.001, 0.2, 0.7, 0.99]:
        row("T.INV", [p, df], bisect(lambda t: t_cdf(t, df), d(p), -1e4, 1e4, 160), 1e-11)

# Chi-squared and gamma.
for df in [1, 2, 3, 10, 100, 1e4, 1e8]:
    for ratio in [0.01, 0.5, 1, 1.5, 3]:
        x = df * ratio
        k = d(df) / 2
        p = P(k, d(x) / 2)
        if p == 0:
            continue
        row("CHISQ.DIST", [x, df, 1], p, 1e-12 if p > 1e-250 else 1e-9)
        dens = exp((k - 1) * log(d(x) / 2) - d(x) / 2 - loggamma(k)) / 2
        row("CHISQ.DIST", [x, df, 0], dens, 1e-12 if dens > 1e-250 else 1e-9)
        q = Q(k, d(x) / 2)
        if q > 1e-300:
            row("CHISQ.DIST.RT", [x, df], q, 1e-12 if q > 1e-250 else 1e-9)
    for p in [0.01, 0.5, 0.95]:
        k = d(df) / 2
        row("CHISQ.INV", [p, df], bisect(lambda x: P(k, x / 2), d(p), 0, mpf(df) * 10 + 100, 120), 1e-11)
for x, a, b in [(2, 3, 1.5), (0.1, 0.5, 2), (950, 1000, 1), (5e6, 5e6, 1)]:
    row("GAMMA.DIST", [x, a, b, 1], P(d(a), d(x) / d(b)))
    row("GAMMA.DIST", [x, a, b, 0], exp((d(a) - 1) * log(d(x)) - d(x) / d(b) - d(a) * log(d(b)) - loggamma(d(a))))

# F and beta.
for d1, d2 in [(1, 1), (3, 7), (10, 2), (50, 300), (1e6, 1e6)]:
    for x in [0.2, 1, 1.001, 4]:
        dd1, dd2, xx = d(d1), d(d2), d(x)
        c = Ibeta(dd1 * xx / (dd1 * xx + dd2), dd1 / 2, dd2 / 2)
        row("F.DIST", [x, d1, d2, 1], c, 1e-12)
        dens = exp(log(xx) * (dd1 / 2 - 1) + log(dd1 / dd2) * dd1 / 2 - log(xx * dd1 / dd2 + 1) * (dd1 + dd2) / 2 - log(B(dd1 / 2, dd2 / 2)))
        row("F.DIST", [x, d1, d2, 0], dens, 1e-12)
        rt = Ibeta(dd2 / (xx * dd1 + dd2), dd2 / 2, dd1 / 2)
        if rt > 1e-300:
            row("F.DIST.RT", [x, d1, d2], rt, 1e-12)
for x, a, b in [(0.3, 2, 3), (0.999, 0.5, 0.5), (0.01, 0.2, 7), (0.45, 150, 200), (0.5, 1e5, 1e5 + 7)]:
    row("BETA.DIST", [x, a, b, 1], Ibeta(d(x), d(a), d(b)))
    row("BETA.DIST", [x, a, b, 0], exp((d(a) - 1) * log(d(x)) + (d(b) - 1) * log(1 - d(x)) - log(B(d(a), d(b)))))

# Discrete.
def binom_pmf(k, n, p):
    k, n, p = mpf(k), mpf(n), d(p)
    return exp(loggamma(n + 1) - loggamma(k + 1) - loggamma(n - k + 1) + k * log(p) + (n - k) * log(1 - p))


for k, n, p in [(3, 10, 0.5), (0, 20, 0.01), (480, 1000, 0.5), (5000, 10000, 0.5), (5000, 20000, 0.25), (5e14, 1e15, 0.5), (30, 1e6, 3e-5)]:
    tol = 1e-12
    row("BINOM.DIST", [k, n, p, 0], binom_pmf(k, n, p), tol)
    if n <= 20000:
        cdf = fsum(binom_pmf(i, n, p) for i in range(int(k) + 1))
        row("BINOM.DIST", [k, n, p, 1], cdf, 1e-12)
for k, lam in [(3, 2.5), (0, 0.1), (150, 140), (1200, 1000), (1e6, 1e6 + 500)]:
    pmf = exp(mpf(k) * log(d(lam)) - d(lam) - loggamma(mpf(k) + 1))
    row("POISSON.DIST", [k, lam, 0], pmf)
    row("POISSON.DIST", [k, lam, 1], Q(mpf(k) + 1, d(lam)), 1e-12)
for k, n, K, N in [(1, 4, 8, 20), (10, 50, 300, 1000)]:
    def h(i):
        return binomial(K, i) * binomial(N - K, n - i) / binomial(N, n)
    row("HYPGEOM.DIST", [k, n, K, N, 0], h(k))
    row("HYPGEOM.DIST", [k, n, K, N, 1], fsum(h(i) for i in range(0, k + 1)))
for f, s, p in [(2, 3, 0.4), (150, 40, 0.2)]:
    pmf = binomial(f + s - 1, s - 1) * d(p) ** s * (1 - d(p)) ** f
    row("NEGBINOM.DIST", [f, s, p, 0], pmf)
    row("NEGBINOM.DIST", [f, s, p, 1], Ibeta(d(p), s, f + 1))

print("// Generated by make_stat_fixture.py (mpmath, 60 digits); do not edit.")
print("// name, arguments, expected value, relative tolerance.")
for name, args, value, tol in rows:
    a = ", ".join(repr(x) for x in args)
    print('{"%s", {%s}, %s, %s},' % (name, a, mp.nstr(value, 17, min_fixed=1, max_fixed=0), repr(tol)))
