# SPDX-License-Identifier: MIT
"""The mutants of a C++ source file: each a single change a slip of the
hand could make.

Kinds:
- relational: < and <=, > and >=, == and != swapped;
- constant: the constant side of a comparison (a literal, or a name the
  sources declare constexpr) moved by one, up and down, but the move that
  is the relational swap again (a < c + 1 is a <= c);
- logical: && and || swapped;
- plus-one: a "+ 1" or "- 1" (also "1 +") dropped;
- operator: + and -, * and /, % to /, << and >>, & and |, ^ to |, each
  also in its compound assignment, and ++ and -- swapped;
- literal: a shift's count moved by one, and a mask (a literal beside &, |
  or ^, or the literal a constexpr mask is declared with) a bit wider and
  a bit narrower;
- deletion: an expression statement, break, continue or return; deleted;
- negation: the condition of an if, while or for negated, and a ! dropped.

Comments, strings, #include lines and template brackets are left alone;
#if conditions are code and take the relational and logical mutants.  A
mutant whose file is the same as another's is made once.

Every mutant also says where it stands as a whole expression, statement or
condition (its site), and in which function, so that schema.py can write one
file that holds all of a file's mutants, each chosen at run time
(mutant_switch.h).
"""

import re
from dataclasses import dataclass, field

TOKEN = re.compile(
    r"""
    (?P<space>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<string>(?:u8|[uUL])?R"(?P<delimiter>[^(\s]*)\(.*?\)(?P=delimiter)"
              |(?:u8|[uUL])?"(?:\\.|[^"\\\n])*")
  | (?P<char>(?:u8|[uUL])?'(?:\\.|[^'\\\n])*')
  | (?P<number>\.?\d(?:[\w.']|[eEpP][+-])*)
  | (?P<name>[A-Za-z_]\w*)
  | (?P<punct><<=|>>=|->\*|\.\.\.|<=>|::|->|\+\+|--|<<|>>|<=|>=|==|!=|&&|\|\||[-+*/%&|^]=
               |[-+*/%&|^!~=<>?:;,.(){}\[\]#])
  | (?P<other>.)
    """,
    re.VERBOSE | re.DOTALL,
)

RELATIONAL = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "=="}
LOGICAL = {"&&": "||", "||": "&&"}
OPERATORS = {"+": "-", "-": "+", "*": "/", "/": "*", "%": "/", "<<": ">>", ">>": "<<",
             "&": "|", "|": "&", "^": "|"}
COMPOUND = {"+=": "-=", "-=": "+=", "*=": "/=", "/=": "*=", "<<=": ">>=", ">>=": "<<=",
            "&=": "|=", "|=": "&=", "^=": "|="}
STEPS = {"++": "--", "--": "++"}
# How tightly each binary operator binds, tighter higher.
PRECEDENCE = {"*": 13, "/": 13, "%": 13, "+": 12, "-": 12, "<<": 11, ">>": 11, "<=>": 10,
              "<": 9, "<=": 9, ">": 9, ">=": 9, "==": 8, "!=": 8, "&": 7, "^": 6, "|": 5,
              "&&": 4, "||": 3}
ASSIGNMENTS = {"=", *COMPOUND}
# What ends an expression scanned outward, whatever the operator.
EXPRESSION_ENDS = {";", ",", "?", ":", "{", "}", "#", "return", "case", "throw", "else", "do",
                   "co_return", "co_yield", *ASSIGNMENTS}
KEYWORDS_BEFORE_EXPRESSIONS = {"return", "case", "throw", "else", "do", "sizeof", "new",
                               "delete", "co_return", "co_yield", "co_await", "alignof",
                               "noexcept", "decltype", "typeid"}
BUILTIN_TYPES = {"void", "bool", "char", "wchar_t", "char8_t", "char16_t", "char32_t", "short",
                 "int", "long", "signed", "unsigned", "float", "double", "auto", "const",
                 "volatile", "size_t", "ssize_t", "ptrdiff_t", "intptr_t", "uintptr_t",
                 "off_t", "time_t", "pid_t", "uid_t", "gid_t", "mode_t", "FILE", "va_list",
                 "__m128i", "__m256i", "uint8x16_t", "uint64x2_t"}
STATEMENT_KEYWORDS = {"if", "for", "while", "switch", "do", "return", "break", "continue",
                      "goto", "try", "catch", "case", "default", "else", "static_assert",
                      "using", "typedef", "namespace", "template", "struct", "class", "enum",
                      "union", "asm", "__asm__", "const", "constexpr", "static", "inline",
                      "extern", "thread_local", "volatile", "register", "typename", "auto",
                      "friend", "public", "private", "protected", "virtual", "explicit", "alignas"}
COMPARISONS = set(RELATIONAL)
# Tokens that end a comparison's operand: every operator that binds less
# tightly than a comparison, and the brackets and separators.
OPERAND_ENDS = COMPARISONS | {"&&", "||", "?", ":", ";", ",", ")", "]", "}", "=", "{", "(",
                              "[", "#", "|", "&", "^", "<<=", ">>=", "+=", "-=", "*=",
                              "/=", "%=", "&=", "|=", "^="}
CONSTANT_PARTS = {"*", "/", "%", "+", "-", "(", ")", "{", "}", "::"}
ONE = re.compile(r"1[uUlL]*$")
INTEGER = re.compile(r"(0[xX][0-9a-fA-F]+|\d+)([uUlL]*)$")
OPERAND_END_BEFORE_MINUS = {")", "]", "}"}
TIGHTER_THAN_ADDITION = {"*", "/", "%", ".", "->", "[", "(", "{", "::", "++", "--"}
OPENERS = {"(": ")", "[": "]", "{": "}"}
CLOSERS = {")", "]", "}"}


@dataclass
class Token:
    kind: str
    text: str
    start: int
    end: int
    directive: str  # "" outside a preprocessor line, else its word: if, include...


def tokenize(text):
    """The tokens of text, but spaces and comments, each with the directive
    of the preprocessor line it stands on."""
    tokens = []
    directive = ""
    at_line_start = True
    for match in TOKEN.finditer(text):
        kind = match.lastgroup
        if kind == "delimiter":
            kind = "string"
        value = match.group()
        if kind == "space" or kind == "comment":
            newlines = value.count("\n")
            if newlines and not (directive and text[match.start() - 1] == "\\"):
                directive = ""
                at_line_start = True
            continue
        if value == "#" and at_line_start:
            directive = "#"
        elif directive == "#":
            directive = value
        tokens.append(Token(kind, value, match.start(), match.end(), directive))
        at_line_start = False
    return tokens


def constant_names(texts):
    """The names the sources declare as numeric or character constants."""
    names = set()
    for text in texts:
        for match in re.finditer(r"\bconstexpr\s+(?:unsigned\s+)?\w+\s+(\w+)\s*=", text):
            names.add(match.group(1))
    return names


def floating_names(texts):
    """The constants among them that are floating point."""
    names = set()
    for text in texts:
        for match in re.finditer(r"\bconstexpr\s+(?:long\s+)?(?:double|float)\s+(\w+)\s*=", text):
            names.add(match.group(1))
    return names


def type_names(texts):
    """The names the sources declare as types, and their templates' parameters."""
    names = set(BUILTIN_TYPES)
    for text in texts:
        names.update(re.findall(r"\b(?:struct|class|union|enum(?:\s+class)?|typename)\s+(\w+)",
                                text))
        names.update(re.findall(r"\busing\s+(\w+)\s*=", text))
        names.update(re.findall(r"\btypedef\b[^;]*?(\w+)\s*;", text))
        names.update(re.findall(r"\b(u?int(?:8|16|32|64)_t)\b", text))
    return names


def mask_names(texts):
    """The names the sources use as a mask (beside &, | or ^) and as a
    shift's count: (masks, shifts)."""
    masks, shifts = set(), set()
    for text in texts:
        masks.update(re.findall(r"(?<![&|])[&|^]=?\s*(?:\w+::)*(\w+)\b", text))
        masks.update(re.findall(r"\b(\w+)\s*[&|^](?![&|=])", text))
        shifts.update(re.findall(r"(?:<<|>>)=?\s*(?:\w+::)*(\w+)\b", text))
    return masks, shifts


def template_brackets(tokens):
    """The < and > that open and close template arguments: each one's partner."""
    brackets = {}
    for i, token in enumerate(tokens):
        if token.text != "<" or i == 0 or tokens[i - 1].kind != "name":
            continue
        if tokens[i - 1].text == "operator":
            continue
        depth = 0
        parens = 0
        for j in range(i, len(tokens)):
            text = tokens[j].text
            if text == "<":
                depth += 1
            elif text in (">", ">>"):
                depth -= 2 if text == ">>" else 1
                if depth <= 0:
                    after = tokens[j + 1].text if j + 1 < len(tokens) else ";"
                    if depth == 0 and (tokens[i - 1].text == "template" or after in (
                            "(", "{", "::", ">", ",", ")", ";", "&", "*", "&&", "=")
                            or tokens[j + 1].kind == "name"):
                        brackets[i] = j
                        brackets[j] = i
                    break
            elif text in ("(", "["):
                parens += 1
            elif text in (")", "]"):
                parens -= 1
                if parens < 0:
                    break
            elif text in (";", "{", "}", "&&", "||", "?") and parens == 0:
                break
            elif text in ("<=", ">=", "==", "!="):
                break
    return brackets


def template_type_names(tokens):
    """Names bound by template <typename X> or <class X>: X&& is a reference."""
    names = {"auto"}
    for i, token in enumerate(tokens[:-1]):
        if token.text in ("typename", "class") and tokens[i + 1].kind == "name":
            names.add(tokens[i + 1].text)
    return names


@dataclass
class Site:
    """Where a mutant stands as a whole: the characters [start, end) of the
    original, an expression, a statement or a condition, and that stretch
    as the mutant has it."""
    start: int
    end: int
    form: str  # "expression", "statement", "condition" or "not"
    replacement: str


@dataclass
class Mutant:
    path: str
    line: int  # where the change is, counting from 1
    kind: str
    original: str  # the line as it stands, stripped
    mutated: str  # the line as the mutant has it, stripped
    text: str  # the whole mutated file
    site: Site = None  # None: it cannot be chosen at run time, only compiled
    number: int = 0  # its place among its file's mutants
    function: int = -1  # the function whose body holds its site, or -1
    notes: list = field(default_factory=list)

    def key(self):
        return f"{self.path}: {self.original} -> {self.mutated}"


class Source:
    """A file's tokens and what they are: brackets, binary operators,
    statements."""

    def __init__(self, text, types, templates=None):
        self.text = text
        self.tokens = tokenize(text)
        self.templates = template_brackets(self.tokens) if templates is None else templates
        self.type_names = types | template_type_names(self.tokens)
        self.partner = {}
        stack = []
        for i, token in enumerate(self.tokens):
            if token.directive:
                continue
            if token.text in OPENERS:
                stack.append(i)
            elif token.text in CLOSERS and stack:
                opener = stack.pop()
                self.partner[opener] = i
                self.partner[i] = opener
        self.binary = [self.is_binary(i) for i in range(len(self.tokens))]

    def ends_operand(self, i):
        token = self.tokens[i]
        if token.kind in ("number", "char", "string"):
            return True
        if token.kind == "name":
            return token.text not in KEYWORDS_BEFORE_EXPRESSIONS
        if token.text in (")", "]"):
            return True
        return False

    def is_binary(self, i):
        token = self.tokens[i]
        if token.directive or token.text not in PRECEDENCE or i in self.templates:
            return False
        if i > 0 and self.tokens[i - 1].text == "operator":
            return False
        if i == 0 or not self.ends_operand(i - 1):
            return False
        if token.text in ("*", "&", "&&"):
            before = self.tokens[i - 1]
            after = self.tokens[i + 1].text if i + 1 < len(self.tokens) else ";"
            # A declarator: char* p, const platform& system, T&& keep,
            # (char*), sizeof(block_masks&).
            if before.kind == "name" and before.text in self.type_names:
                return False
            if before.kind == "name" and after in (")", ",", ">", "=", "const", ";", "...", "{") + (
                    ("*", "&") if token.text != "&&" else ()):
                return False
        return True

    def precedence(self, i):
        return PRECEDENCE[self.tokens[i].text] if self.binary[i] else None

    def left_end(self, i, tighter_than):
        """The first token of the operand left of token i, taking in every
        operator that binds at least as tightly as tighter_than."""
        j = i - 1
        while j >= 0:
            token = self.tokens[j]
            if token.directive:
                break
            if token.text in CLOSERS:
                opener = self.partner.get(j)
                # The brackets of an if or a for, and a block, are no operand.
                if opener is None or (opener > 0 and self.tokens[opener - 1].text in (
                        "if", "for", "while", "switch")) or (token.text == "}" and not (
                        opener > 0 and (self.tokens[opener - 1].kind == "name"
                                        or self.tokens[opener - 1].text == ">"))):
                    break
                j = opener - 1
                continue
            if j in self.templates and token.text in (">", ">>"):
                j = self.templates[j] - 1
                continue
            if token.text in OPENERS or token.text in EXPRESSION_ENDS:
                break
            level = self.precedence(j)
            if level is not None and level < tighter_than:
                break
            j -= 1
        return j + 1

    def right_end(self, i, tighter_than):
        """One past the last token of the operand right of token i, taking
        in every operator that binds more tightly than tighter_than."""
        j = i + 1
        while j < len(self.tokens):
            token = self.tokens[j]
            if token.directive:
                break
            if token.text in OPENERS:
                # A brace holds an operand only as T{...}.
                if j not in self.partner or (token.text == "{" and not (
                        self.tokens[j - 1].kind == "name" or self.tokens[j - 1].text == ">")):
                    break
                j = self.partner[j] + 1
                continue
            if j in self.templates and token.text == "<":
                j = self.templates[j] + 1
                continue
            if token.text in CLOSERS or token.text in EXPRESSION_ENDS:
                break
            level = self.precedence(j)
            if level is not None and level <= tighter_than:
                break
            j += 1
        return j

    def extent(self, i, level=None):
        """The tokens [first, last) of the binary expression of operator i."""
        level = self.precedence(i) if level is None else level
        return self.left_end(i, level), self.right_end(i, level)

    def postfix_right(self, i):
        """One past the end of the postfix expression that starts at token i."""
        j = i
        if j < len(self.tokens) and self.tokens[j].text in ("(",) and j in self.partner:
            j = self.partner[j] + 1
        elif j < len(self.tokens) and self.tokens[j].kind in ("name", "number", "char"):
            j += 1
        else:
            return None
        while j < len(self.tokens):
            text = self.tokens[j].text
            if text in (".", "->", "::") and j + 1 < len(self.tokens) \
                    and self.tokens[j + 1].kind == "name":
                j += 2
            elif text in ("(", "[") and j in self.partner:
                j = self.partner[j] + 1
            elif j in self.templates and text == "<":
                j = self.templates[j] + 1
            else:
                break
        return j

    def postfix_left(self, i):
        """The first token of the postfix expression that ends at token i."""
        j = i
        while j >= 0:
            token = self.tokens[j]
            if token.text in (")", "]") and j in self.partner:
                j = self.partner[j] - 1
                if j >= 0 and self.tokens[j].kind != "name" and self.tokens[j].text not in (
                        ")", "]"):
                    return j + 1
                continue
            if token.kind == "name":
                if j >= 1 and self.tokens[j - 1].text in (".", "->", "::"):
                    j -= 2
                    continue
                return j
            return None
        return None


def operand_after(tokens, i, brackets=()):
    """The tokens right of the comparison at i, up to the end of the
    operand; over the template brackets given."""
    depth = 0
    j = i + 1
    while j < len(tokens):
        text = tokens[j].text
        if j in brackets and text == "<":
            j = brackets[j] + 1
            continue
        if text in ("(", "[", "{"):
            depth += 1
        elif text in (")", "]", "}"):
            if depth == 0:
                break
            depth -= 1
        elif depth == 0 and text in OPERAND_ENDS:
            break
        j += 1
    return i + 1, j


def operand_before(tokens, i, brackets=()):
    depth = 0
    j = i - 1
    while j >= 0:
        text = tokens[j].text
        if j in brackets and text in (">", ">>"):
            j = brackets[j] - 1
            continue
        if text in (")", "]", "}"):
            depth += 1
        elif text in ("(", "[", "{"):
            if depth == 0:
                break
            depth -= 1
        elif depth == 0 and (text in OPERAND_ENDS or text == "return"):
            break
        j -= 1
    return j + 1, i


def is_constant(tokens, start, end, constants):
    if start >= end:
        return False
    for at in range(start, end):
        token = tokens[at]
        if token.kind in ("number", "char") or tokens[at - 1].text == "sizeof":
            continue
        if token.kind == "name" and (token.text in constants or token.text in (
                "size_t", "uint64_t", "uint32_t", "unsigned", "sizeof")):
            continue
        if token.text in CONSTANT_PARTS:
            continue
        return False
    return any(t.kind in ("number", "char") or t.text in constants for t in tokens[start:end])


def is_one(tokens, start):
    """Whether a 1 starts at start: 1, 1u, size_t{1}, uint64_t{1}; its end."""
    token = tokens[start]
    if token.kind == "number" and ONE.match(token.text):
        return start + 1
    if (token.kind == "name" and start + 3 < len(tokens) and tokens[start + 1].text == "{"
            and ONE.match(tokens[start + 2].text) and tokens[start + 3].text == "}"):
        return start + 4
    return None


def moved_by_one(operand, text):
    """The operand one more and one less: a literal rewritten, else "+ 1", "- 1"."""
    literal = re.fullmatch(r"(0[xX][0-9a-fA-F]+|\d+)([uUlL]*)", text)
    if len(operand) == 1 and literal:
        digits, suffix = literal.groups()
        value = int(digits, 0)
        hexadecimal = digits[:2].lower() == "0x"
        for moved in (value + 1, value - 1):
            if moved < 0:
                yield f"-1{suffix}" if not suffix else f"{text} - 1"
            elif hexadecimal:
                yield f"0x{moved:0{len(digits) - 2}X}{suffix}"
            else:
                yield f"{moved}{suffix}"
        return
    if len(operand) > 1:
        text = f"({text})"
    yield f"{text} + 1"
    yield f"{text} - 1"


def ends_operand(token):
    return token.kind in ("name", "number", "char") or token.text in OPERAND_END_BEFORE_MINUS


def written_like(text, value):
    """value written as the literal text is: hexadecimal or decimal, its suffix."""
    digits, suffix = INTEGER.match(text).groups()
    if digits[:2].lower() == "0x":
        return f"0x{value:0{len(digits) - 2}X}{suffix}"
    return f"{value}{suffix}"


def mask_moves(text):
    """A mask literal a bit wider and a bit narrower."""
    literal = INTEGER.match(text)
    if not literal:
        return []
    value = int(literal.group(1), 0)
    if value == 0:
        return [written_like(text, 1)]
    if (value & (value + 1)) == 0:  # the low bits: 0x7FFF
        return [written_like(text, value * 2 + 1), written_like(text, value >> 1)]
    # Another stretch of bits: each end a bit further and a bit nearer.
    top = 1 << (value.bit_length() - 1)
    low = value & -value
    moves = [value | top << 1, value & ~top, value & ~low]
    if low > 1:
        moves.append(value | low >> 1)
    return [written_like(text, v) for v in moves]


def shift_moves(text):
    literal = INTEGER.match(text)
    if not literal:
        return []
    value = int(literal.group(1), 0)
    return [written_like(text, v) for v in (value + 1, value - 1) if v >= 0]


class Blocks:
    """Which braces hold statements, and where statements start."""

    def __init__(self, source):
        self.source = source
        tokens = source.tokens
        self.statement_braces = set()
        kinds = {}  # brace -> "code", "init", "scope"
        stack = []  # the braces open, innermost last
        # The bodies of functions (and of lambdas outside any): a brace
        # that holds statements, inside none that does.
        self.functions = []
        for i, token in enumerate(tokens):
            if token.directive:
                continue
            if token.text == "{":
                enclosing = kinds[stack[-1]] if stack else "scope"
                kind = self.brace_kind(i, enclosing)
                kinds[i] = kind
                stack.append(i)
                if kind == "code":
                    self.statement_braces.add(i)
                    if enclosing != "code" and i in source.partner:
                        self.functions.append((i, source.partner[i]))
            elif token.text == "}" and stack:
                stack.pop()
        self.kinds = kinds

    def brace_kind(self, i, enclosing):
        tokens = self.source.tokens
        before = tokens[i - 1].text if i > 0 else ";"
        if enclosing == "code":
            if before in (";", "{", "}", ")", "else", "do", ":", "try", "]", "mutable"):
                return "code"
            if i > 0 and tokens[i - 1].kind == "name" and self.lambda_return(i):
                return "code"
            return "init"
        if enclosing == "init":
            if before in (")", "]", "mutable"):
                return "code"  # a lambda's body
            return "init"
        # In a namespace or a class: a function's body follows its
        # parameters, their qualifiers, or a constructor's initializers.
        if before == ")":
            opener = self.source.partner.get(i - 1)
            if opener is not None and opener > 0 and tokens[opener - 1].text in (
                    "if", "for", "while", "switch"):
                return "code"
            return "code"
        if before in ("const", "noexcept", "override", "final", "&", "&&"):
            j = i - 1
            qualifiers = ("const", "noexcept", "override", "final", "&", "&&")
            while j >= 0 and tokens[j].text in qualifiers:
                j -= 1
            return "code" if tokens[j].text == ")" else "scope"
        if before == "}":
            # A constructor's last initializer in braces: x{1} {
            j = self.source.partner.get(i - 1)
            if j is not None and j > 0 and tokens[j - 1].kind == "name" and j > 1 and tokens[
                    j - 2].text in (",", ":"):
                return "code"
        if i > 0 and tokens[i - 1].kind == "name" and self.lambda_return(i):
            return "code"
        return "init" if before in ("=", "(", ",", "return") else "scope"

    def innermost_paren(self, j, opener):
        """Whether token j stands right in the parenthesis that opens at opener."""
        depth = 0
        for k in range(opener + 1, j):
            text = self.source.tokens[k].text
            if text in OPENERS:
                depth += 1
            elif text in CLOSERS:
                depth -= 1
        return depth == 0

    def lambda_return(self, i):
        """Whether the brace at i follows a lambda's '-> type'."""
        tokens = self.source.tokens
        j = i - 1
        while j > 0 and (tokens[j].kind == "name" or tokens[j].text == "::"):
            j -= 1
        return tokens[j].text == "->" and j > 0 and tokens[j - 1].text == ")"

    def innermost_brace(self, i):
        """The brace that holds token i, and whether i stands right in it,
        outside any parenthesis or bracket."""
        tokens = self.source.tokens
        depth = 0
        j = i - 1
        while j >= 0:
            text = tokens[j].text
            if tokens[j].directive:
                j -= 1
                continue
            if text in CLOSERS and j in self.source.partner:
                j = self.source.partner[j] - 1
                continue
            if text in ("(", "["):
                depth += 1
            elif text == "{":
                return j, depth == 0
            j -= 1
        return None, depth == 0

    def statements(self):
        """The statements that can go, each as its first token and one past
        its last."""
        found = []
        for i, token in enumerate(self.source.tokens):
            if token.directive or not self.may_start(i):
                continue
            brace, direct = self.innermost_brace(i)
            if brace not in self.statement_braces or not direct:
                continue
            end = self.statement_end(i)
            if end is not None and self.deletable(i, end):
                found.append((i, end))
        return found

    def may_start(self, i):
        """Whether a statement may start at token i: after a statement, a
        block's brace, a label, or the head of an if, else, for, while or do."""
        tokens = self.source.tokens
        if i == 0:
            return False
        before = tokens[i - 1]
        if before.directive:
            return tokens[i].text not in (";", "}")
        if before.text in (";", "{", "}"):
            if before.text == "{" and (i - 1) not in self.statement_braces:
                return False
            if before.text == "}" and self.kinds.get(self.source.partner.get(i - 1)) != "code":
                return False
            return True
        if before.text in ("else", "do"):
            return True
        if before.text == ")":
            opener = self.source.partner.get(i - 1)
            # The while of a do, whose ; follows, heads nothing.
            return (opener is not None and opener > 0 and tokens[opener - 1].text in (
                "if", "for", "while", "switch") and tokens[i].text != ";")
        if before.text == ":":
            j = i - 2
            while j >= 0 and tokens[j].text not in (";", "{", "}", "case", "default", "?"):
                j -= 1
            return j >= 0 and tokens[j].text in ("case", "default")
        return False

    def statement_end(self, i):
        """One past the ; that ends the statement starting at token i."""
        tokens = self.source.tokens
        j = i
        while j < len(tokens):
            text = tokens[j].text
            if tokens[j].directive:
                return None
            if text in OPENERS:
                if j not in self.source.partner:
                    return None
                j = self.source.partner[j] + 1
                continue
            if text in CLOSERS:
                return None
            if text == ";":
                return j + 1
            j += 1
        return None

    def deletable(self, i, end):
        tokens = self.source.tokens
        first = tokens[i]
        if first.text in ("break", "continue"):
            return end == i + 2
        if first.text == "return":
            return end == i + 2  # return; alone: the function gives no value
        if first.text in STATEMENT_KEYWORDS or first.text in ("{", ";"):
            return False
        if first.kind == "name" and (first.text in self.source.type_names
                                     or self.declares(i, end)):
            return False
        if first.kind not in ("name",) and first.text not in ("++", "--", "*", "(", "::"):
            return False
        return True

    def declares(self, i, end):
        """Whether the statement at i declares: a type, then a name."""
        tokens = self.source.tokens
        j = i
        while j + 1 < end and tokens[j].kind == "name" and tokens[j + 1].text == "::":
            j += 2
        if j < end and tokens[j].kind == "name":
            j += 1
            if j < end and j in self.source.templates:
                j = self.source.templates[j] + 1
            while j < end and tokens[j].text in ("*", "&", "&&", "const"):
                j += 1
            return j < end and tokens[j].kind == "name" and tokens[j].text not in (
                "and", "or", "not")
        return False


def in_constant_expression(source, i):
    """Whether token i stands where only a constant will do: a #if, a
    static_assert, a template argument, a constexpr declaration, an array's
    size, a case label, an enumerator.  Such a mutant is compiled, never
    chosen at run time."""
    tokens = source.tokens
    if tokens[i].directive:
        return True
    depth_templates = [j for j in source.templates if j < i and tokens[j].text == "<"
                       and source.templates[j] > i]
    if depth_templates:
        return True
    # Walk out to the start of the statement or declaration: a case's
    # label ends at its colon, which no ? of this statement matches.
    j = i - 1
    colons = 0
    while j >= 0:
        text = tokens[j].text
        if text in CLOSERS and j in source.partner:
            j = source.partner[j] - 1
            continue
        if text in ("(", "[") and j in source.partner and source.partner[j] > i:
            if j > 0 and tokens[j - 1].text in ("static_assert", "alignas", "sizeof", "decltype",
                                                "noexcept", "constexpr"):
                return True
            if text == "[" and j > 0 and tokens[j - 1].kind == "name":
                # An array's size in a declaration: type name[size].
                k = j - 2
                if k >= 0 and (tokens[k].text in source.type_names or (
                        tokens[k].text in ("*", "&") and not source.binary[k])):
                    return True
        if text in (";", "{", "}"):
            break
        if text == ":":
            colons += 1
        elif text == "?":
            colons -= 1
        elif text in ("case", "default") and colons > 0:
            break
        elif text in ("constexpr", "case", "enum"):
            return True
        j -= 1
    return False


def mutants(path, text, constants, types=frozenset(), floating=frozenset(),
            masks=(frozenset(), frozenset())):
    source = Source(text, set(types))
    tokens = source.tokens
    brackets = source.templates
    type_names = template_type_names(tokens)
    lines = text.split("\n")
    made = []
    seen = {}
    texts = set()

    def make(kind, start, end, replacement, site_tokens=None, form="expression",
             schema=True):
        # start, end: character offsets in text; site_tokens: the tokens
        # [first, last) of the whole expression, statement or condition.
        mutated_text = text[:start] + replacement + text[end:]
        if mutated_text in texts:
            return
        texts.add(mutated_text)
        line = text.count("\n", 0, start) + 1
        last = line + text.count("\n", start, end)
        original = " ".join(x.strip() for x in lines[line - 1:last])
        mutated_lines = mutated_text.split("\n")
        mutated_last = last + replacement.count("\n") - text.count("\n", start, end)
        mutated = " ".join(x.strip() for x in mutated_lines[line - 1:mutated_last])
        site = None
        if schema and site_tokens is not None:
            first, after = site_tokens
            site_start, site_end = tokens[first].start, tokens[after - 1].end
            if site_start <= start and end <= site_end and not any(
                    t.directive for t in tokens[first:after]):
                site = Site(site_start, site_end, form,
                            text[site_start:start] + replacement + text[end:site_end])
        mutant = Mutant(path, line, kind, original, mutated, mutated_text, site)
        key = mutant.key()
        # The same change twice in one line is told apart by its place.
        if key in seen:
            seen[key] += 1
            mutant.mutated += f"  [{seen[key]}]"
        else:
            seen[key] = 1
        made.append(mutant)

    def runtime(i):
        return not in_constant_expression(source, i)

    for i, token in enumerate(tokens):
        if token.directive in ("include", "define", "error", "pragma", "line", "undef"):
            continue
        if i > 0 and tokens[i - 1].text == "operator":
            continue
        if token.directive and token.directive not in ("if", "elif"):
            continue
        live = runtime(i)
        if token.text in RELATIONAL and i not in brackets:
            if token.directive and "__has_include" in (t.text for t in tokens[max(0, i - 3):i]):
                continue
            whole = source.extent(i, PRECEDENCE[token.text]) if not token.directive else None
            # The comparison's operands two ways, by precedence and by the
            # tokens that end them: where they part, it is compiled alone.
            agreed = whole is not None and whole == (operand_before(tokens, i, brackets)[0],
                                                     operand_after(tokens, i, brackets)[1])
            make("relational", token.start, token.end, RELATIONAL[token.text], whole,
                 schema=live and agreed)
            if token.directive:
                continue
            start, end = operand_after(tokens, i)
            right = True
            if not is_constant(tokens, start, end, constants):
                right = False
                start, end = operand_before(tokens, i)
                if not is_constant(tokens, start, end, constants):
                    continue
            begin, finish = tokens[start].start, tokens[end - 1].end
            integral = not any("." in t.text or t.text in floating for t in tokens[start:end])
            # The move that is the swap again: a < c + 1 is a <= c.
            twin = {("<", True): 0, (">=", True): 0, ("<=", True): 1, (">", True): 1,
                    ("<", False): 1, (">=", False): 1, ("<=", False): 0, (">", False): 0}.get(
                        (token.text, right))
            for n, moved in enumerate(moved_by_one(tokens[start:end], text[begin:finish])):
                if integral and n == twin:
                    continue
                make("constant", begin, finish, moved, (start, end), schema=live)
        elif token.text in LOGICAL:
            if token.text == "&&" and i > 0 and tokens[i - 1].text in type_names:
                continue
            if token.directive:
                make("logical", token.start, token.end, LOGICAL[token.text])
                continue
            whole = source.extent(i, PRECEDENCE[token.text])
            make("logical", token.start, token.end, LOGICAL[token.text], whole, schema=live)
        elif token.text in ("+", "-") and not token.directive and i > 0 and i + 1 < len(tokens):
            # "x + 1", "x - 1": binary, and the 1 a whole term.
            one_end = is_one(tokens, i + 1)
            if (one_end is not None and ends_operand(tokens[i - 1])
                    and tokens[i - 1].text not in ("return",)
                    and (one_end >= len(tokens)
                         or tokens[one_end].text not in TIGHTER_THAN_ADDITION)):
                whole = (source.left_end(i, PRECEDENCE["+"]), one_end)
                make("plus-one", tokens[i - 1].end, tokens[one_end - 1].end, "", whole,
                     schema=live)
        one_end = is_one(tokens, i) if not token.directive else None
        if (one_end is not None and one_end < len(tokens) and tokens[one_end].text == "+"
                and i > 0 and not ends_operand(tokens[i - 1])
                and tokens[i - 1].text not in TIGHTER_THAN_ADDITION - {"(", "{", "["}):
            # "1 + x": the 1 and its plus dropped.
            whole = (i, source.right_end(one_end, PRECEDENCE["+"]))
            make("plus-one", token.start, tokens[one_end + 1].start, "", whole, schema=live)

    # The kinds added to the four above, after them, so that the four keep
    # their places.
    for i, token in enumerate(tokens):
        if token.directive:
            continue
        live = runtime(i)
        if token.text in OPERATORS and source.binary[i]:
            swapped = OPERATORS[token.text]
            whole = source.extent(i)
            # Where the swap binds otherwise, its file is parsed otherwise
            # than a run-time choice between the two would be.
            same = source.extent(i, PRECEDENCE[swapped]) == whole
            make("operator", token.start, token.end, swapped, whole, schema=live and same)
        elif token.text in COMPOUND:
            first = source.postfix_left(i - 1) if i > 0 else None
            if first is None:
                continue
            after = source.right_end(i, 2)
            # x += c ? a : b: the scan stops short of the right side.
            whole = after < len(tokens) and tokens[after].text in (";", ",", ")", "]", "}")
            make("operator", token.start, token.end, COMPOUND[token.text], (first, after),
                 schema=live and whole)
        elif token.text in STEPS:
            following = tokens[i + 1] if i + 1 < len(tokens) else None
            starts_operand = following is not None and (
                following.kind in ("name", "number") or following.text in ("(", "*", "::"))
            if i > 0 and source.ends_operand(i - 1) and not starts_operand:  # x++
                first = source.postfix_left(i - 1)
                whole = (first, i + 1) if first is not None else None
            else:  # ++x
                after = source.postfix_right(i + 1)
                whole = (i, after) if after is not None else None
            if whole is not None:
                make("operator", token.start, token.end, STEPS[token.text], whole, schema=live)

    for i, token in enumerate(tokens):
        if token.directive or token.kind != "number" or not INTEGER.match(token.text):
            continue
        before = tokens[i - 1].text if i > 0 else ""
        after = tokens[i + 1].text if i + 1 < len(tokens) else ""
        live = runtime(i)
        moves = []
        if before in ("<<", ">>", "<<=", ">>=") and (before.endswith("=") or source.binary[i - 1]):
            moves = shift_moves(token.text)
        elif (before in ("&", "|", "^", "&=", "|=", "^=") and (
                before.endswith("=") or source.binary[i - 1])) or (
                after in ("&", "|", "^") and i + 1 < len(tokens) and source.binary[i + 1]):
            moves = mask_moves(token.text)
        elif before == "=" and after == ";" and i >= 2 and any(
                t.text == "constexpr" for t in tokens[max(0, i - 6):i]):
            # The literal a constexpr mask or shift count is declared with.
            name = tokens[i - 2].text
            if name in masks[1]:
                moves = shift_moves(token.text)
            elif name in masks[0]:
                moves = mask_moves(token.text)
        for moved in moves:
            make("literal", token.start, token.end, moved, (i, i + 1), schema=live)

    blocks = Blocks(source)
    for first, after in blocks.statements():
        start, end = tokens[first].start, tokens[after - 1].end
        make("deletion", start, end, "{}", (first, after), form="statement",
             schema=runtime(first))

    for i, token in enumerate(tokens):
        if token.directive:
            continue
        if token.text in ("if", "while") and i + 1 < len(tokens) and tokens[i + 1].text == "(":
            opener = i + 1
            closer = source.partner.get(opener)
            if closer is None or closer == opener + 1:
                continue
            inner = tokens[opener + 1:closer]
            if any(t.text in (";", "=") for t in inner) and not condition_is_plain(
                    source, opener + 1, closer):
                continue
            start, end = tokens[opener + 1].start, tokens[closer - 1].end
            make("negation", start, end, f"!({text[start:end]})", (opener + 1, closer),
                 form="condition", schema=runtime(i))
        elif token.text == "for" and i + 1 < len(tokens) and tokens[i + 1].text == "(":
            opener = i + 1
            closer = source.partner.get(opener)
            if closer is None:
                continue
            semicolons = [j for j in range(opener + 1, closer) if tokens[j].text == ";"
                          and blocks.innermost_paren(j, opener)]
            if len(semicolons) != 2 or semicolons[1] == semicolons[0] + 1:
                continue
            first, after = semicolons[0] + 1, semicolons[1]
            start, end = tokens[first].start, tokens[after - 1].end
            make("negation", start, end, f"!({text[start:end]})", (first, after),
                 form="condition", schema=runtime(i))
        elif token.text == "!" and i + 1 < len(tokens):
            after = source.postfix_right(i + 1)
            if after is None:
                continue
            start, end = token.start, tokens[after - 1].end
            make("negation", start, end, text[tokens[i + 1].start:end], (i, after), form="not",
                 schema=runtime(i))
    # Each site's function, where the function can stand twice, as it is
    # and with its mutants: not one with a static variable of its own,
    # which the two would not share.
    bodies = []
    for first, last in blocks.functions:
        inside = tokens[first + 1:last]
        if any(t.text == "static" and n + 1 < len(inside) and inside[n + 1].text not in (
                "const", "constexpr", "static_assert") for n, t in enumerate(inside)):
            continue
        bodies.append((tokens[first].end, tokens[last].start))
    for number, mutant in enumerate(made):
        mutant.number = number
        if mutant.site is not None:
            for index, (start, end) in enumerate(bodies):
                if start <= mutant.site.start and mutant.site.end <= end:
                    mutant.function = index
                    break
    return made, bodies


def condition_is_plain(source, first, after):
    """Whether a condition holds no declaration and no assignment at its top."""
    depth = 0
    for j in range(first, after):
        text = source.tokens[j].text
        if text in OPENERS:
            depth += 1
        elif text in CLOSERS:
            depth -= 1
        elif depth == 0 and text in (";", "="):
            return False
    return True
