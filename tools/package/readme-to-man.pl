#!/usr/bin/perl
# Turns one "## <name>" section of the README into a help2man include file, so that a program's
# manual page carries the same reference as the README:
#
#   readme-to-man.pl ploom-render README.md ploom-render-readme.h2m
#
# Paragraphs, lists and code examples are kept in order and appended to DESCRIPTION. The section's
# opening code block (its synopsis) and its tables (its option list) are left out: the page has
# both from the program's --help. Paths into the build tree become the installed command's name.
use strict;
use warnings;

my ($name, $readme, $out) = @ARGV;
die "usage: readme-to-man.pl NAME README.md OUT.h2m\n" unless defined $out;

open my $in, '<', $readme or die "readme-to-man: cannot read $readme: $!\n";
my @section;
my $inside = 0;
while (my $line = <$in>) {
    chomp $line;
    if ($line =~ /^## (.*)$/) {
        $inside = ($1 eq $name);
        next;
    }
    push @section, $line if $inside;
}
close $in;
die "readme-to-man: no section \"## $name\" in $readme\n" unless @section;

# roff: a backslash is written \e, a minus sign \-; a line must not start with a control character,
# nor (for help2man's include format) with "[" or "/".
sub escape {
    my ($text) = @_;
    $text =~ s/\\/\\e/g;
    $text =~ s/-/\\-/g;
    return $text;
}

sub guard {
    my ($line) = @_;
    return $line =~ /^[.'\[\/]/ ? "\\&$line" : $line;
}

sub inline {
    my ($text) = @_;
    my @parts = split /(`[^`]*`)/, $text;
    for my $part (@parts) {
        if ($part =~ /^`(.*)`$/) {
            $part = '\fB' . escape($1) . '\fR';
        } else {
            $part =~ s/\[([^\]]+)\]\(([^)]+)\)/$1 ($2)/g;
            $part = escape($part);
            $part =~ s/\*\*([^*]+)\*\*/\\fB$1\\fR/g;
            $part =~ s/(?<![\w*])\*([^*\s][^*]*)\*(?![\w*])/\\fI$1\\fR/g;
        }
    }
    return join '', @parts;
}

my @roff;
my @paragraph;
my $seen_text = 0;

sub flush {
    return unless @paragraph;
    my $text = join ' ', @paragraph;
    if ($text =~ /^- (.*)$/) {
        push @roff, '.IP \(bu 2', guard(inline($1));
    } else {
        push @roff, '.PP', guard(inline($text));
    }
    @paragraph = ();
}

for (my $i = 0; $i < @section; ++$i) {
    my $line = $section[$i];

    if ($line =~ /^```/) {
        flush();
        my @code;
        for (++$i; $i < @section && $section[$i] !~ /^```/; ++$i) {
            push @code, $section[$i];
        }
        next unless $seen_text; # the synopsis
        push @roff, '.PP', '.RS 4', '.nf';
        for my $code (@code) {
            $code =~ s{(?:\S*/)?build/tools/$name}{$name}g;
            push @roff, guard(escape($code));
        }
        push @roff, '.fi', '.RE';
    } elsif ($line =~ /^\|/) {
        flush(); # an option table: --help's list has it
    } elsif ($line =~ /^\s*$/) {
        flush();
    } elsif ($line =~ /^- / && @paragraph) {
        flush();
        push @paragraph, $line;
    } else {
        $seen_text = 1;
        push @paragraph, $line;
    }
}
flush();

open my $file, '>', $out or die "readme-to-man: cannot write $out: $!\n";
print $file "[>DESCRIPTION]\n", join("\n", @roff), "\n";
close $file;
