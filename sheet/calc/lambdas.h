// LET, LAMBDA, ISOMITTED, the lambda array forms (MAP, REDUCE, SCAN, BYROW,
// BYCOL, MAKEARRAY) and the application of lambdas. The form handlers and
// the application entries (`apply_lambda`, `call_lambda`,
// `argument_as_lambda`, `function_name_as_lambda`) are declared in forms.h.
//
// Scoping: a lambda sees only what was bound when LAMBDA was evaluated (its
// `captured` list) and its own parameters, never the bindings of the place
// that calls it. So LET(a,10,f,LAMBDA(x,x+a),LET(a,20,f(1))) is 11, and a
// name bound after the lambda was made is not visible in its body.
//
// Nesting: applying a lambda evaluates its body one level deeper, so a
// lambda that calls itself without end (through a defined name or a LET
// binding passed along) stops with #CALC! at the evaluator's depth limit.
// One that calls itself twice per level stays inside that limit, so each
// application also draws on the evaluation's work budget, the more the
// deeper it runs inside others (context.h): such a runaway ends with #CALC!
// within a fraction of a second, a flat MAKEARRAY over millions of cells or
// a recursion down to the depth limit does not come near it.
//
// A bare worksheet-function name where an array form expects a lambda
// (BYROW(A1:C3, SUM)) stands for a lambda of n parameters named _xleta.0,
// _xleta.1, ... whose body calls the function with them.
#pragma once

#include <cstddef>
#include <string>

namespace tavix {

// The name of the i-th parameter of a lambda made from a function name:
// "_xleta.0", "_xleta.1", ...
std::string function_lambda_parameter(size_t i);

}  // namespace tavix
